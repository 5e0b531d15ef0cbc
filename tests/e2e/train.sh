#!/usr/bin/env bash
# The real program under Xvfb, driven through its menu and dialogs as a user would:
# choose a spatial shape and the parameters, train, look at the net, turn it with the
# mouse, save the map through the file chooser under names typed four ways, quit; then
# load the maps in a fresh run.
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
choose_grid 6 20 20

# Settings > Parameters...: 20 patterns per redraw, 1 ms between batches.
choose_pace 20 0.001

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

# File > Save Map... through the real chooser, typed four ways: a bare name, a full path, a
# path from the folder the chooser shows (the last file's), and one from the home folder.
# Each name gets the default extension. Training runs on behind the chooser.
mkdir -p "$WORK/maps/sub"
keys alt+a s
save_as() {
    local typed=$1 file=$2 before
    keys alt+f s
    open_window "Save Map..."
    before=$(steps)
    wait_for 10 "training to go on behind the chooser" steps_at_least $((before + 20))
    chooser_type "$typed"
    keys Return
    closed "Save Map..."
    wait_for 10 "the map file $file" test -s "$file"
    read -r shape width height <"$file"
    [ "$shape $width $height" = "6 20 20" ] || fail "the saved map $file begins \"$shape $width $height\""
    log "saved \"$typed\" as $file"
    focus_main
}
save_as e2e-map "$WORK/e2e-map.som"
save_as "$WORK/maps/full-map" "$WORK/maps/full-map.som"
save_as sub/rel-map "$WORK/maps/sub/rel-map.som"
save_as "~/home-map" "$WORK/home/home-map.som"
keys alt+a t
wait_for 10 "training to stop" stopped_at

# File > Quit.
focus_main
keys alt+f q
exit_code_of_vank
[ "$VANK_EXIT" -eq 0 ] || fail "Quit ended the program with exit code $VANK_EXIT"
log "Quit: exit code 0"

# A fresh run loads the maps: the cosine net appears without any training, and the count
# starts again from 0. The chooser opens in the program's folder, then in the last file's.
start_vank second
count_is_zero() { [ "$(steps)" -eq 0 ]; }
load_from() {
    local typed=$1
    keys alt+f l
    open_window "Load Map..."
    chooser_type "$typed"
    keys Return
    closed "Load Map..."
    wait_for 10 "the count to start again after loading \"$typed\"" count_is_zero
    log "loaded \"$typed\""
    focus_main
}
# Trains a little, so that the next load has a count to reset.
train_a_little() {
    keys alt+a s
    wait_for 10 "a few steps" steps_at_least 20
    keys alt+a t
    wait_for 10 "training to stop" stopped_at
}
load_from e2e-map.som
loaded() { client_shot "$WORK/loaded.png"; [ "$(black_pixels "$WORK/loaded.png")" -gt 200 ]; }
wait_for 10 "the loaded net to be drawn" loaded
cp "$WORK/loaded.png" "$OUT/loaded.png"
train_a_little
load_from maps/sub/rel-map
train_a_little
load_from "$WORK/maps/full-map.som"
train_a_little
load_from "~/home-map.som"

focus_main
keys alt+f q
exit_code_of_vank
[ "$VANK_EXIT" -eq 0 ] || fail "Quit ended the second run with exit code $VANK_EXIT"
log "ok"
