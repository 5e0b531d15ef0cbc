#!/usr/bin/env bash
# Seeing the map in the real program under Xvfb: View > Show Samples shows the sphere's
# samples as soon as its preset is chosen, before any map; View > Lattice opens "vank
# lattice" beside the main window and follows the training; its View menu switches to
# Hits; a click on a cell rings that node on the main window's net; F11 fills the screen
# and Esc brings the window back where it was. Quit with the lattice open ends with code 0.
# Usage: seeing.sh <vank> <output folder>; the picture of both windows (samples and the
# U-matrix of a trained sphere) is <output>/seeing.png.
VANK=$1
OUT=$2
. "$(dirname "$0")/lib.sh"

SAMPLE=78a0eb   # the nearest samples' colour
MARK=e600c8     # the ring of the node a click on the lattice marked

start_x
start_vank seeing

# Settings > Presets > Sphere, then View > Show Samples: the points show at once.
focus_main
keys alt+s r s
keys alt+v m
sleep 0.3
client_shot "$WORK/samples.png"
n=$(pixels_of "$WORK/samples.png" $SAMPLE)
[ "$n" -gt 2000 ] || fail "only $n sample pixels before any map"
[ "$(black_pixels "$WORK/samples.png")" -eq 0 ] || fail "a net before Initialize"
log "$n sample pixels of the sphere before any map"

# Faster batches than the preset's, then training with the lattice open.
choose_pace 300 0.001
keys alt+a s
wait_for 10 "the title to count steps" steps_at_least 1
focus_main
keys alt+v l
LATTICE=$(find_window '^vank lattice$') || fail "no window \"vank lattice\""
[ -n "$LATTICE" ] || fail "no window \"vank lattice\""
eval "$(xdotool getwindowgeometry --shell "$LATTICE")"
[ "$X" -gt 330 ] || fail "the lattice window opens at x = $X, over the main window"
LX=$X
LY=$Y
log "lattice window at $X,$Y, ${WIDTH}x$HEIGHT"
import -window "$LATTICE" "$WORK/lattice-early.png"

wait_for 120 "the sphere's 30,000 steps" steps_at_least 30000
focus_main
keys space
sleep 0.5
import -window "$LATTICE" "$WORK/lattice-late.png"
[ "$(pixels_differing "$WORK/lattice-early.png" "$WORK/lattice-late.png")" -gt 1000 ] ||
    fail "the lattice did not follow the training"
import -window root "$WORK/root.png"
# The main window at (30, 30) and the lattice window right of it, as they stand.
convert "$WORK/root.png" -crop "$((LX + WIDTH + 10))x$((LY + HEIGHT + 10))+0+0" +repage \
    -crop "+20+20" +repage "$OUT/seeing.png"
log "U-matrix of the trained sphere beside its samples: $OUT/seeing.png"

# The lattice window's own View menu: Hits.
xdotool windowfocus --sync "$LATTICE" 2>/dev/null || true
keys alt+v h
sleep 0.3
import -window "$LATTICE" "$WORK/lattice-hits.png"
[ "$(pixels_differing "$WORK/lattice-late.png" "$WORK/lattice-hits.png")" -gt 1000 ] ||
    fail "View > Hits changed nothing in the lattice window"
log "the lattice window shows Hits"

# A click on a cell near the middle rings its node on the main net.
client_shot "$WORK/before-click.png"
[ "$(pixels_of "$WORK/before-click.png" $MARK)" -eq 0 ] || fail "a node is ringed before any click"
xdotool mousemove --window "$LATTICE" 200 200 click 1
sleep 0.5
client_shot "$WORK/after-click.png"
n=$(pixels_of "$WORK/after-click.png" $MARK)
[ "$n" -gt 20 ] || fail "only $n pixels of the ring after a click on the lattice"
log "a click on the lattice rings its node on the net ($n pixels)"

# F11: the main window fills the screen; Esc brings it back. Without a window manager
# FLTK shows a full-screen window as a new X window of its own (override-redirect, with no
# name), so it is found by its size.
full_screen_window() {
    xwininfo -root -children | awk '/ 1024x768\+0\+0 / { print $1; exit }'
}
focus_main
eval "$(xdotool getwindowgeometry --shell "$WID")"
BEFORE="$WIDTH x $HEIGHT at $X,$Y"
keys F11
wait_for 10 "the window to fill the screen" test -n "$(full_screen_window)"
FULL=$(full_screen_window)
import -window "$FULL" "$WORK/full.png"
[ "$(black_pixels "$WORK/full.png")" -gt 1000 ] || fail "no net on the full screen"
log "F11: full screen"
xdotool windowfocus --sync "$FULL" 2>/dev/null || xdotool windowfocus "$FULL"
keys Escape
WID=
find_main() { WID=$(xdotool search --onlyvisible --name '^vank( +[0-9]+)?$' | head -n1); [ -n "$WID" ]; }
wait_for 10 "the window to come back" find_main
eval "$(xdotool getwindowgeometry --shell "$WID")"
[ "$WIDTH x $HEIGHT at $X,$Y" = "$BEFORE" ] || fail "back from full screen as $WIDTH x $HEIGHT at $X,$Y, was $BEFORE"
log "Esc: back to $BEFORE"

focus_main
keys alt+f q
exit_code_of_vank
[ "$VANK_EXIT" -eq 0 ] || fail "Quit with the lattice window open ended with code $VANK_EXIT"
log "ok"
