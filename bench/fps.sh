#!/usr/bin/env bash
# Redrawn batches per second of the real program under Xvfb: a 100 x 100 map, one pattern
# per batch, a delay of 1 ms, all set through the dialogs as a user would. The rate is
# read from the step count in the title, first with the mouse at rest, then while the view
# is dragged, then once the map has unfolded, and finally how long a drag takes to show.
# Each rate is measured REPEAT times (default 5) over four seconds and the median shown
# with the lowest and highest, since a shared machine varies by 15 % and more.
# Usage: [REPEAT=n] bench/fps.sh [path to vank]   (default: build-bench/bin/vank, then
# build/bin/vank)
# Goal: at least 500 batches per second, also while dragging.
here=$(cd "$(dirname "$0")/.." && pwd)
VANK=${1:-}
if [ -z "$VANK" ]; then
    for candidate in "$here/build-bench/bin/vank" "$here/build/bin/vank"; do
        [ -x "$candidate" ] && { VANK=$candidate; break; }
    done
fi
[ -n "$VANK" ] && [ -x "$VANK" ] || { echo "fps.sh: no vank built (try ./run.sh or ./test.sh first)" >&2; exit 2; }
# The program is started from a folder of its own.
VANK=$(cd "$(dirname "$VANK")" && pwd)/$(basename "$VANK")
REPEAT=${REPEAT:-5}
OUT=${TMPDIR:-/tmp}
. "$here/tests/e2e/lib.sh"

now() { date +%s.%N; }

# rate SECONDS: batches per second over the next SECONDS, from the title's count.
rate() {
    local s0 t0 s1 t1
    s0=$(steps); t0=$(now)
    sleep "$1"
    s1=$(steps); t1=$(now)
    echo "$s0 $s1 $t0 $t1" | awk '{ printf "%.0f", ($2 - $1) / ($4 - $3) }'
}

# rates: REPEAT rates over four seconds each; sets MEDIAN and RATES ("median
# (lowest-highest)").
rates() {
    local all=() i
    for ((i = 0; i < REPEAT; i++)); do all+=("$(rate 4)"); done
    MEDIAN=$(printf '%s\n' "${all[@]}" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
    RATES=$(printf '%s\n' "${all[@]}" | sort -n | awk -v m="$MEDIAN" '{ v[NR] = $1 } END { printf "%d (%d-%d)", m, v[1], v[NR] }')
}

start_x
start_vank bench
echo "fps: $VANK on $DISPLAY"

keys alt+s g
open_window "Grid/Shape..."
dialog_field w 100
dialog_field h 100
keys Return
closed "Grid/Shape..."
focus_main
keys alt+s p
open_window "Parameters..."
dialog_field p 1
dialog_field d 0.001
keys Return
closed "Parameters..."
focus_main

keys alt+a s
wait_for 10 "training to start" steps_at_least 1
sleep 1
rates; idle=$MEDIAN
echo "fps: 100 x 100 square, 1 pattern per batch, 1 ms delay: $RATES batches/s"

# Dragging all the time: a right drag (move along the view) back and forth.
xdotool mousemove --window "$WID" 160 100 mousedown 3
(
    end=$((SECONDS + 4 * REPEAT + 2))
    y=100
    while [ "$SECONDS" -lt "$end" ]; do
        y=$(( y >= 250 ? 100 : y + 5 ))
        xdotool mousemove --window "$WID" 160 "$y"
        sleep 0.01
    done
) &
dragger=$!
sleep 0.5
rates; dragging=$MEDIAN
wait "$dragger" 2>/dev/null || true
xdotool mouseup 3
echo "fps: the same while dragging: $RATES batches/s"

# The same map once it has unfolded: a freshly initialised map is a tangle of long lines,
# a trained one a net of short ones, and drawing costs by the pixel.
keys alt+s p
open_window "Parameters..."
dialog_field p 1000
keys Return
closed "Parameters..."
focus_main
wait_for 60 "200000 training steps" steps_at_least 200000
keys alt+s p
open_window "Parameters..."
dialog_field p 1
keys Return
closed "Parameters..."
focus_main
sleep 1
rates
echo "fps: the same after $(steps) steps (an unfolded map): $RATES batches/s"

# How long a drag takes to show, with training stopped: a spatial map, one drag step,
# then screenshots until the picture differs from the one before the step. A screenshot
# and comparison of an unchanged picture gives the measuring cost itself.
keys alt+a t
sleep 0.3
keys alt+s g
open_window "Grid/Shape..."
keys alt+s space Down Down Down Return Return
closed "Grid/Shape..."
focus_main
keys alt+a i
sleep 0.5
client_shot "$WORK/still.png"
t0=$(now)
client_shot "$WORK/moved.png"
pixels_differing "$WORK/still.png" "$WORK/moved.png" >/dev/null
t1=$(now)
xdotool mousemove --window "$WID" 100 100 mousedown 1 mousemove --window "$WID" 180 140
t2=$(now)
deadline=$((SECONDS + 5))
until client_shot "$WORK/moved.png" && [ "$(pixels_differing "$WORK/still.png" "$WORK/moved.png")" -gt 100 ]; do
    [ "$SECONDS" -lt "$deadline" ] || break
done
t3=$(now)
xdotool mouseup 1
echo "$t0 $t1 $t2 $t3" | awk '{ printf "fps: a drag showed within %.0f ms (one screenshot and comparison take %.0f ms)\n", ($4 - $3) * 1000, ($2 - $1) * 1000 }'

verdict=ok
[ "$idle" -ge 500 ] && [ "$dragging" -ge 500 ] || verdict="below the goal of 500 batches/s"
echo "fps: $verdict"
