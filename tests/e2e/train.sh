#!/usr/bin/env bash
# The real program under Xvfb, driven through its menu and dialogs as a user would:
# choose a spatial shape and the parameters, train, look at the net, turn it with the
# mouse, save the map through the file chooser, quit; then load the map in a fresh run.
# Usage: train.sh <vank> <output folder>; the main screenshot is <output>/screenshot.png.
VANK=$1
OUT=$2
. "$(dirname "$0")/lib.sh"

start_x
start_vank first
[ "$(title)" = vank ] || fail "title \"$(title)\" at start-up, expected \"vank\""
client_shot "$WORK/start.png"
[ "$(black_pixels "$WORK/start.png")" -eq 0 ] || fail "black pixels before there is a map"
# The square's grey outline runs from (8, 311) to (311, 8) in the 319 x 319 client area.
for point in "8 160" "311 160" "160 8" "160 311"; do
    [ "$(pixel_at "$WORK/start.png" $point)" = c0c0c0 ] || fail "no grey outline at ($point)"
done
[ "$(pixel_at "$WORK/start.png" 160 160)" = ffffff ] || fail "the centre is not white"
log "started: title \"vank\", the square's outline and no map"

# Settings > Grid/Shape...: the cosine surface on a 20 x 20 map.
keys alt+s g
open_window "Grid/Shape..."
keys alt+s space Down Down Down Down Down Down Return
dialog_field w 20
dialog_field h 20
keys Return
closed "Grid/Shape..."
focus_main

# Settings > Parameters...: 20 patterns per redraw, 1 ms between batches.
keys alt+s p
open_window "Parameters..."
dialog_field p 20
dialog_field d 0.001
keys Return
closed "Parameters..."
focus_main

# Actions > Start Training.
keys alt+a s
wait_for 10 "the title to count steps" steps_at_least 1
first=$(steps)
wait_for 60 "a few thousand steps" steps_at_least 3000
second=$(steps)
[ "$second" -gt "$first" ] || fail "the step count does not grow ($first, then $second)"
[ $((second % 20)) -eq 0 ] || fail "step count $second is not a multiple of the 20 patterns per redraw"
log "training: $first, then $second steps (20 per batch)"

client_shot "$WORK/training.png"
net=$(black_pixels "$WORK/training.png")
[ "$net" -gt 200 ] || fail "only $net black pixels while training: no net drawn"
log "the net is drawn: $net black pixels"

# Actions > Stop Training; the count stands still afterwards.
keys alt+a t
stopped_at() { local a; a=$(steps); sleep 0.2; [ "$(steps)" = "$a" ]; }
wait_for 10 "training to stop" stopped_at
stopped=$(steps)

# A left drag turns and tilts the view of the spatial map.
client_shot "$WORK/before-drag.png"
xdotool mousemove --window "$WID" 160 180 mousedown 1
xdotool mousemove --window "$WID" 200 200
xdotool mousemove --window "$WID" 240 230 mouseup 1
changed() {
    client_shot "$WORK/after-drag.png"
    [ "$(pixels_differing "$WORK/before-drag.png" "$WORK/after-drag.png")" -gt 500 ]
}
wait_for 10 "the picture to change after a drag" changed
[ "$(steps)" = "$stopped" ] || fail "steps changed after Stop Training"
log "a drag turned the view"

# Training goes on in the turned view; this is the picture for the README.
keys alt+a s
wait_for 30 "training to go on" steps_at_least $((stopped + 2000))
shot "$OUT/screenshot.png"
log "screenshot at $(steps) steps: $OUT/screenshot.png"
keys alt+a t
wait_for 10 "training to stop" stopped_at

# File > Save Map... through the real chooser; the name gets the default extension.
keys alt+f s
open_window "Save Map..."
# The chooser opens in the program's working folder; a plain name keeps its completion of
# folder names out of the way.
chooser_type e2e-map
keys Return
closed "Save Map..."
wait_for 10 "the map file" test -s "$WORK/e2e-map.som"
read -r shape width height <"$WORK/e2e-map.som"
[ "$shape $width $height" = "6 20 20" ] || fail "the saved map begins \"$shape $width $height\""
log "saved $WORK/e2e-map.som"

# File > Quit.
focus_main
keys alt+f q
exit_code_of_vank
[ "$VANK_EXIT" -eq 0 ] || fail "Quit ended the program with exit code $VANK_EXIT"
log "Quit: exit code 0"

# A fresh run loads the map: the cosine net appears without any training.
start_vank second
keys alt+f l
open_window "Load Map..."
# The file is in the list, so the chooser completes the name as it is typed.
xdotool type --delay 40 e2e-map.som
keys Return
closed "Load Map..."
loaded() { client_shot "$WORK/loaded.png"; [ "$(black_pixels "$WORK/loaded.png")" -gt 200 ]; }
wait_for 10 "the loaded net to be drawn" loaded
cp "$WORK/loaded.png" "$OUT/loaded.png"
[ "$(title)" = vank ] || fail "title \"$(title)\" after loading, expected the count 0 (\"vank\")"
log "loaded the map in a fresh run"

focus_main
keys alt+f q
exit_code_of_vank
[ "$VANK_EXIT" -eq 0 ] || fail "Quit ended the second run with exit code $VANK_EXIT"
log "ok"
