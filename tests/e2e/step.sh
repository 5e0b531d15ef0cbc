#!/usr/bin/env bash
# Single Step and the View menu in the real program under Xvfb: train a sphere map a little,
# stop, press Single Step three times (Actions > Single Step twice, then F8; the count goes up
# by one each time and the step's red marks appear), then switch on View > Depth Shading and
# Colour by Stretch.
# Usage: step.sh <vank> <output folder>; leaves step.png (a single step on the sphere),
# plain.png and styled.png (the same net plain and in colour) in the output folder.
VANK=$1
OUT=$2
. "$(dirname "$0")/lib.sh"

# Pixels neither white nor black nor the outline's grey: the colours of a coloured net.
coloured_pixels() {
    convert "$1" -fill white -opaque black -opaque "#c0c0c0" -fill black +opaque white \
        -format '%[fx:round(w*h*(1-mean))]\n' info:
}

start_x
start_vank step

# Settings > Grid/Shape...: the sphere on a 20 x 20 map; 20 patterns per redraw, 1 ms.
choose_grid 3 20 20
choose_pace 20 0.001

# Before there is a map, Single Step makes one and trains its first step.
keys alt+a p
wait_for 10 "the first single step" steps_at_least 1
[ "$(steps)" -eq 1 ] || fail "Single Step on no map gave $(steps) steps, expected 1"

# Train a while, so the net has found the sphere, then stop and turn the view.
keys alt+a s
wait_for 60 "two thousand steps" steps_at_least 2000
keys alt+a t
stopped_at() { local a; a=$(steps); sleep 0.2; [ "$(steps)" = "$a" ]; }
wait_for 10 "training to stop" stopped_at
xdotool mousemove --window "$WID" 160 180 mousedown 1
xdotool mousemove --window "$WID" 190 200
xdotool mousemove --window "$WID" 210 215 mouseup 1
# A larger window, so the pictures show the step's marks well.
xdotool windowsize --sync "$WID" 420 $((420 + MENU_BAR_HEIGHT))
focus_main
sleep 0.3
client_shot "$WORK/trained.png"
[ "$(pixels_of "$WORK/trained.png" ff0000)" -eq 0 ] || fail "red pixels before a single step"

# Three single steps, the last by its key F8: one step each, the explanation's red disc and
# ring on the picture.
base=$(steps)
for i in 1 2 3; do
    if [ "$i" -lt 3 ]; then keys alt+a p; else keys F8; fi
    wait_for 10 "single step $i" steps_at_least $((base + i))
    [ "$(steps)" -eq $((base + i)) ] || fail "single step $i: $(steps) steps, expected $((base + i))"
done
has_red() { client_shot "$WORK/step.png"; [ "$(pixels_of "$WORK/step.png" ff0000)" -gt 30 ]; }
wait_for 10 "the step's red marks" has_red
shot "$OUT/step.png"
log "three single steps: $base -> $(steps), $(pixels_of "$WORK/step.png" ff0000) red pixels"

# Redraw keeps the explanation; a window of another size ends it.
keys alt+a d
sleep 0.3
client_shot "$WORK/redrawn.png"
[ "$(pixels_of "$WORK/redrawn.png" ff0000)" -gt 30 ] || fail "Redraw dropped the step's marks"
xdotool windowsize --sync "$WID" 400 $((400 + MENU_BAR_HEIGHT))
xdotool windowsize --sync "$WID" 420 $((420 + MENU_BAR_HEIGHT))
focus_main
sleep 0.3
client_shot "$WORK/resized.png"
[ "$(pixels_of "$WORK/resized.png" ff0000)" -eq 0 ] || fail "the step's marks outlived a resize"

# The same net plain (after a step of training ends the explanation) and in colour.
keys alt+a s
wait_for 10 "training to go on" steps_at_least $((base + 4))
keys alt+a t
wait_for 10 "training to stop" stopped_at
client_shot "$WORK/plain.png"
[ "$(coloured_pixels "$WORK/plain.png")" -eq 0 ] || fail "colours in the plain net"
[ "$(pixels_of "$WORK/plain.png" ff0000)" -eq 0 ] || fail "a batch left the step's marks"
cp "$WORK/plain.png" "$OUT/plain.png"
keys alt+v d
keys alt+v t
coloured() { client_shot "$WORK/styled.png"; [ "$(coloured_pixels "$WORK/styled.png")" -gt 300 ]; }
wait_for 10 "the net in colour" coloured
cp "$WORK/styled.png" "$OUT/styled.png"
[ "$(pixels_differing "$WORK/plain.png" "$WORK/styled.png")" -gt 300 ] || fail "the styles changed nothing"
log "depth shading and colour by stretch: $(coloured_pixels "$WORK/styled.png") coloured pixels"

keys alt+f q
exit_code_of_vank
[ "$VANK_EXIT" -eq 0 ] || fail "Quit ended the program with exit code $VANK_EXIT"
log "ok"
