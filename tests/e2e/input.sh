#!/usr/bin/env bash
# The real program under Xvfb, driven by the keys its menu shows and by the mouse: Space
# starts and stops training, a key of a greyed item does nothing; a drag released outside
# the window ends there, the wheel turned up moves forward; the window keeps its minimum size;
# Ctrl+Q quits.
# Usage: input.sh <vank> <output folder>
VANK=$1
OUT=$2
. "$(dirname "$0")/lib.sh"

start_x
start_vank keys

# Space: Start Training. The title counts steps.
keys space
wait_for 10 "the title to count steps after Space" steps_at_least 1
first=$(steps)
wait_for 10 "the count to grow" steps_at_least $((first + 2))
log "Space started training: $first, then $(steps) steps"

# Ctrl+O would open Load Map, which is greyed while training: nothing opens.
keys ctrl+o
sleep 0.5
window_gone '^Load Map\.\.\.$' || fail "Ctrl+O opened the chooser although Load Map is greyed"

# Space again: Stop Training (the menu now offers Stop); the count stands still.
keys space
stopped_at() { local a; a=$(steps); sleep 0.3; [ "$(steps)" = "$a" ]; }
wait_for 10 "training to stop after the second Space" stopped_at
stopped=$(steps)
sleep 0.5
[ "$(steps)" = "$stopped" ] || fail "steps went on after Space stopped training ($stopped, then $(steps))"
log "Space stopped training at $stopped steps"

# A sphere to look at, Ctrl+I for its net.
keys alt+s g
open_window "Grid/Shape..."
keys alt+s space Down Down Down Return
keys Return
closed "Grid/Shape..."
focus_main
keys ctrl+i
drawn() { client_shot "$WORK/net.png"; [ "$(black_pixels "$WORK/net.png")" -gt 200 ]; }
wait_for 10 "the sphere's net" drawn

# Settled: two pictures in a row are the same.
settled() {
    client_shot "$WORK/settle-a.png"
    sleep 0.2
    client_shot "$1"
    [ "$(pixels_differing "$WORK/settle-a.png" "$1")" -eq 0 ]
}

# A left drag that leaves the window to the right and is released out there: the view
# follows the pointer outside, and once the button is up, the pointer coming back moves
# nothing.
settled "$WORK/before-drag.png"
xdotool mousemove --window "$WID" 160 180 mousedown 1
xdotool mousemove --window "$WID" 200 190
xdotool mousemove --window "$WID" 420 200
xdotool mouseup 1
wait_for 10 "the drag to settle" settled "$WORK/released.png"
[ "$(pixels_differing "$WORK/before-drag.png" "$WORK/released.png")" -gt 500 ] ||
    fail "the drag did not turn the view"
xdotool mousemove --window "$WID" 100 120
sleep 0.2
xdotool mousemove --window "$WID" 60 250
wait_for 10 "the window to settle" settled "$WORK/back.png"
moved=$(pixels_differing "$WORK/released.png" "$WORK/back.png")
[ "$moved" -eq 0 ] || fail "the view goes on following the pointer after a release outside the window ($moved pixels changed)"
log "a drag released outside the window ended there"

# The wheel: notches away from the user (up, X's button 4) move forward, towards the map,
# so the net grows on the picture.
net_width() { convert "$1" -trim -format '%w' info:; }
xdotool mousemove --window "$WID" 160 160 click 4 click 4 click 4 click 4
wait_for 10 "the view to move with the wheel" settled "$WORK/wheel.png"
[ "$(pixels_differing "$WORK/back.png" "$WORK/wheel.png")" -gt 500 ] ||
    fail "the wheel did not move the view"
[ "$(net_width "$WORK/wheel.png")" -gt "$(net_width "$WORK/back.png")" ] ||
    fail "the wheel turned up moved back: the net is $(net_width "$WORK/wheel.png") pixels wide, $(net_width "$WORK/back.png") before"
log "the wheel moved forward: the net $(net_width "$WORK/back.png") -> $(net_width "$WORK/wheel.png") pixels wide"

# The smallest window: a request for 10 x 10 pixels gives the minimum client area of
# 200 x 150 below the menu bar, whose titles all show.
xdotool windowsize --sync "$WID" 10 10 2>/dev/null || xdotool windowsize "$WID" 10 10
size_ok() {
    eval "$(xdotool getwindowgeometry --shell "$WID")"
    [ "$WIDTH" -ge 200 ] && [ "$HEIGHT" -ge $((150 + MENU_BAR_HEIGHT)) ]
}
wait_for 10 "the window to keep its minimum size" size_ok
shot "$OUT/input-smallest.png"
log "the window keeps its minimum size (${WIDTH} x ${HEIGHT} with the menu bar)"

keys ctrl+q
exit_code_of_vank
[ "$VANK_EXIT" -eq 0 ] || fail "Ctrl+Q ended the program with exit code $VANK_EXIT"
log "Ctrl+Q: exit code 0"
log "ok"
