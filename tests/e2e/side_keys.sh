#!/usr/bin/env bash
# Keys pressed while a side window has the keyboard, in the real program under Xvfb: F8 in
# the Statistics window trains one step and the main window shows its red explanation at
# once, and Ctrl+I in the Quick Guide initialises the map and the main window shows the
# fresh net without the explanation. The pointer stays away from the main window all the
# while, so nothing but the command itself can make it repaint. Then where the two side
# windows are: on the screen, clear of the main window and of each other, and the Statistics
# window, moved and closed, opens again where it was left.
# Usage: side_keys.sh <vank> <output folder>; leaves side_keys.png (the main window after
# F8 in the Statistics window) in the output folder.
VANK=$1
OUT=$2
. "$(dirname "$0")/lib.sh"

start_x
start_vank side_keys
# The bottom right corner of the screen: outside every window the program opens.
xdotool mousemove 1023 767

red_in_map() { client_shot "$WORK/map.png"; [ "$(pixels_of "$WORK/map.png" ff0000)" -gt 30 ]; }
no_red_in_map() { client_shot "$WORK/map.png"; [ "$(pixels_of "$WORK/map.png" ff0000)" -eq 0 ]; }

keys alt+v s
STATS=$(find_window '^vank statistics$') || fail "no window \"vank statistics\""
[ -n "$STATS" ] || fail "no window \"vank statistics\""
xdotool windowfocus --sync "$STATS" 2>/dev/null || xdotool windowfocus "$STATS"
keys F8
wait_for 10 "the title to count the single step" steps_at_least 1
wait_for 5 "the single step's red explanation in the main window" red_in_map
cp "$WORK/map.png" "$OUT/side_keys.png"
log "F8 in the statistics window: $(pixels_of "$WORK/map.png" ff0000) red pixels in the map"

focus_main
keys F1
GUIDE=$(find_window '^vank quick guide$') || fail "no window \"vank quick guide\""
[ -n "$GUIDE" ] || fail "no window \"vank quick guide\""
xdotool windowfocus --sync "$GUIDE" 2>/dev/null || xdotool windowfocus "$GUIDE"
keys ctrl+i
wait_for 10 "the title to count from 0 again" test "$(steps)" -eq 0
wait_for 5 "the main window to show the initialised map" no_red_in_map
[ "$(black_pixels "$WORK/map.png")" -gt 100 ] || fail "no net in the main window after Ctrl+I"
log "Ctrl+I in the quick guide: the map shows the new net"

# geometry ID: x y right bottom of the window's frame as X has it.
geometry() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "$X $Y $((X + WIDTH)) $((Y + HEIGHT))"
}
read -r mx my mr mb < <(geometry "$WID")
read -r sx sy sr sb < <(geometry "$STATS")
read -r gx gy gr gb < <(geometry "$GUIDE")
log "main $mx,$my-$mr,$mb; statistics $sx,$sy-$sr,$sb; guide $gx,$gy-$gr,$gb"
apart() { [ "$3" -le "$5" ] || [ "$7" -le "$1" ] || [ "$4" -le "$6" ] || [ "$8" -le "$2" ]; }
apart "$sx" "$sy" "$sr" "$sb" "$gx" "$gy" "$gr" "$gb" || fail "the guide opened over the statistics window"
apart "$mx" "$my" "$mr" "$mb" "$gx" "$gy" "$gr" "$gb" || fail "the guide opened over the main window"
apart "$mx" "$my" "$mr" "$mb" "$sx" "$sy" "$sr" "$sb" || fail "the statistics window opened over the main window"
for v in "$sr" "$gr"; do [ "$v" -le 1024 ] || fail "a side window reaches past the screen's right edge ($v)"; done
for v in "$sb" "$gb"; do [ "$v" -le 768 ] || fail "a side window reaches past the screen's bottom ($v)"; done

xdotool windowmove --sync "$STATS" 520 150 2>/dev/null || xdotool windowmove "$STATS" 520 150
sleep 0.3
focus_main
keys alt+v s
wait_for 10 "the statistics window to close" window_gone '^vank statistics$'
keys alt+v s
STATS=$(find_window '^vank statistics$') || fail "the statistics window did not open again"
read -r sx sy _ _ < <(geometry "$STATS")
[ "$sx" -eq 520 ] && [ "$sy" -eq 150 ] || fail "the statistics window opened again at $sx,$sy, not where it was left (520,150)"
log "the statistics window opened again where it was left"
log "ok"
