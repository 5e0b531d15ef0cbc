#!/usr/bin/env bash
# The real program under Xvfb: Settings > Presets > Quick demo sets up a map that unfolds,
# Help > Quick Guide (F1) opens the guide beside the main window, which scrolls with its
# keys, the wheel and its scroll bar, and F1 closes it again; Quit with it open ends the
# program. The guide's picture lands in OUT/guide.png.
# Usage: guide.sh <vank> <output folder>
VANK=$1
OUT=$2
. "$(dirname "$0")/lib.sh"

start_x
start_vank guide

# The quick demo: a 10 x 10 net over the square, its steps counted in the title.
keys alt+s r q
keys space
wait_for 60 "the quick demo's 5,000 steps" steps_at_least 5000
keys space
client_shot "$WORK/quick.png"
# An unfolded 10 x 10 net spans the square: black pixels in each quarter of the picture.
for corner in "+0+0" "+160+0" "+0+160" "+160+160"; do
    convert "$WORK/quick.png" -crop "160x160$corner" +repage "$WORK/quarter.png"
    [ "$(black_pixels "$WORK/quarter.png")" -gt 100 ] ||
        fail "the quick demo's net does not reach the quarter at $corner"
done
log "the quick demo trained $(steps) steps and its net spans the square"

# F1: the guide opens beside the main window.
keys F1
GUIDE=$(find_window '^vank quick guide$') || fail "F1 opened no guide"
[ -n "$GUIDE" ] || fail "F1 opened no guide"
xdotool windowfocus --sync "$GUIDE" 2>/dev/null || true
guide_shot() { import -window "$GUIDE" "$1"; }
text_pixels() {
    convert "$1" -threshold 50% -negate -format '%[fx:round(w*h*mean)]\n' info:
}
settled_guide() {
    guide_shot "$WORK/guide-a.png"
    sleep 0.2
    guide_shot "$1"
    [ "$(pixels_differing "$WORK/guide-a.png" "$1")" -eq 0 ]
}
wait_for 10 "the guide to be drawn" settled_guide "$WORK/guide-top.png"
cp "$WORK/guide-top.png" "$OUT/guide.png"
[ "$(text_pixels "$WORK/guide-top.png")" -gt 3000 ] || fail "the guide shows no text"
log "the guide shows its text ($(text_pixels "$WORK/guide-top.png") dark pixels)"

# Page Down shows other text; Home brings back the first page exactly.
keys Next
wait_for 10 "Page Down to scroll" settled_guide "$WORK/guide-down.png"
[ "$(pixels_differing "$WORK/guide-top.png" "$WORK/guide-down.png")" -gt 1000 ] ||
    fail "Page Down did not scroll the guide"
keys Home
wait_for 10 "Home to scroll back" settled_guide "$WORK/guide-home.png"
[ "$(pixels_differing "$WORK/guide-top.png" "$WORK/guide-home.png")" -eq 0 ] ||
    fail "Home did not bring back the guide's first page"
log "Page Down and Home scroll the guide"

# The wheel over the text, then the scroll bar's thumb dragged down.
read -r gw gh < <(xdotool getwindowgeometry --shell "$GUIDE" | sed -n 's/^WIDTH=//p;s/^HEIGHT=//p' | paste -sd' ')
xdotool mousemove --window "$GUIDE" 200 200 click 5 click 5
wait_for 10 "the wheel to scroll" settled_guide "$WORK/guide-wheel.png"
[ "$(pixels_differing "$WORK/guide-home.png" "$WORK/guide-wheel.png")" -gt 1000 ] ||
    fail "the wheel did not scroll the guide"
bar_x=$((gw - 8))
xdotool mousemove --window "$GUIDE" "$bar_x" 60 mousedown 1
xdotool mousemove --window "$GUIDE" "$bar_x" $((gh / 2))
xdotool mouseup 1
wait_for 10 "the thumb's drag to scroll" settled_guide "$WORK/guide-thumb.png"
[ "$(pixels_differing "$WORK/guide-wheel.png" "$WORK/guide-thumb.png")" -gt 1000 ] ||
    fail "dragging the scroll bar's thumb did not scroll the guide"
log "the wheel and the scroll bar scroll the guide"

# F1 in the guide closes it; F1 in the main window opens it again.
keys F1
closed "vank quick guide"
focus_main
keys F1
GUIDE=$(find_window '^vank quick guide$') || fail "F1 did not open the guide again"
log "F1 closes and opens the guide"

# Quit with the guide open: the program ends with exit code 0.
focus_main
keys ctrl+q
exit_code_of_vank
[ "$VANK_EXIT" -eq 0 ] || fail "Quit with the guide open ended with exit code $VANK_EXIT"
log "Quit with the guide open: exit code 0"
