#!/usr/bin/env bash
# The timeline bar in the real program under Xvfb: train a map, stop, show the bar
# (View > Timeline), drag its handle back from the latest step: the title's count and the
# picture change with it; Right shows the next snapshot; Start Training goes on from the
# snapshot shown.
# Usage: timeline.sh <vank> <output folder>; leaves timeline.png (the window with its bar,
# a snapshot of the early net shown) in the output folder.
VANK=$1
OUT=$2
. "$(dirname "$0")/lib.sh"

start_x
start_vank timeline

# A 15 x 15 map on the triangle, 10 steps a redraw, 1 ms apart.
choose_grid 1 15 15
choose_pace 10 0.001
keys alt+a s
wait_for 60 "three thousand steps" steps_at_least 3000
keys alt+a t
stopped_at() { local a; a=$(steps); sleep 0.2; [ "$(steps)" = "$a" ]; }
wait_for 10 "training to stop" stopped_at
trained=$(steps)

keys alt+v i
sleep 0.3
client_shot "$WORK/bar.png"
# The bar's grey background along the bottom of the client area.
[ "$(pixel_at "$WORK/bar.png" 2 315)" = e8e8e8 ] || fail "no timeline bar at the bottom"

# The handle sits at the right end; dragged to the left third it shows an early snapshot.
bar_y=$((319 - 14 + MENU_BAR_HEIGHT))
xdotool mousemove --window "$WID" 311 "$bar_y" mousedown 1
xdotool mousemove --window "$WID" 200 "$bar_y"
xdotool mousemove --window "$WID" 100 "$bar_y" mouseup 1
earlier() { [ "$(steps)" -lt "$trained" ]; }
wait_for 10 "an earlier snapshot" earlier
back=$(steps)
[ "$back" -gt 0 ] || fail "the middle of the bar showed step 0"
client_shot "$WORK/back.png"
changed=$(pixels_differing "$WORK/bar.png" "$WORK/back.png")
[ "$changed" -gt 200 ] || fail "the picture did not change with the snapshot ($changed pixels)"
shot "$OUT/timeline.png"
log "dragged the handle: step $trained -> $back, $changed pixels changed"

# Right: the next snapshot, a later step.
keys Right
later() { [ "$(steps)" -gt "$back" ]; }
wait_for 10 "the next snapshot" later
next=$(steps)
log "Right: step $back -> $next"

# Training goes on from the snapshot shown.
keys alt+a s
wait_for 20 "training from the snapshot" steps_at_least $((next + 50))
keys alt+a t
wait_for 10 "training to stop" stopped_at
[ "$(steps)" -lt "$trained" ] || log "(training went on past the first run's $trained steps)"
log "trained on from step $next to $(steps)"
