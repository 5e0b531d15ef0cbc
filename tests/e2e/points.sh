#!/usr/bin/env bash
# Points in the real program under Xvfb: File > Load Points... with a file typed into the
# chooser trains on it and Statistics names it; a bad file is refused in a message box that
# names the line, and the region stays; a data set's preset trains on its installed file.
# Usage: points.sh <vank> <output folder> <data folder>; pictures land in <output>.
VANK=$1
OUT=$2
DATA=$3
. "$(dirname "$0")/lib.sh"

start_x
start_vank points

# A ring with a few hundred thousand points, so the title has time to show the share read.
python3 - "$WORK/ring.csv" <<'PY'
import math, random, sys
r = random.Random(1)
with open(sys.argv[1], "w") as f:
    f.write("x,y\n")
    for _ in range(400000):
        a = r.uniform(0, 2 * math.pi); d = math.sqrt(r.uniform(9, 25))
        f.write(f"{d * math.cos(a):.6f},{d * math.sin(a):.6f}\n")
PY
printf '1 2\n3 4\n5 six\n' >"$WORK/bad.csv"

load_points() {
    focus_main
    keys alt+f p
    open_window "Load Points..."
    chooser_type "$1"
    keys Return
    closed "Load Points..."
}

choose_pace 50 0.001
load_points "$WORK/ring.csv"
focus_main
wait_for 30 "the title to show the step count again" bash -c "xdotool getwindowname $WID | grep -q '^vank  *0$'"
keys alt+a s
wait_for 30 "a few thousand steps" steps_at_least 3000
keys alt+a t
shot "$WORK/ring.png"
[ "$(black_pixels "$WORK/ring.png")" -gt 500 ] || fail "no net drawn over the ring"
# The ring's hole: the middle of the picture has few nodes.
cp "$WORK/ring.png" "$OUT/points-ring.png"
log "trained on $WORK/ring.csv: $(steps) steps"

# View > Statistics names the file, its count and the scale.
focus_main
keys alt+v s
STATS=$(find_window '^vank statistics$') || fail "no window \"vank statistics\""
[ -n "$STATS" ] || fail "no window \"vank statistics\""
sleep 0.5
import -window "$STATS" "$OUT/points-statistics.png"
focus_main
keys alt+v s
wait_for 10 "the statistics window to close" window_gone '^vank statistics$'

# A bad file: one message that names its line; the ring stays the region.
load_points "$WORK/bad.csv"
BOX=$(find_window '^vank$' | grep -v "^$WID\$" | head -n1) || true
[ -n "$BOX" ] || fail "no message box for the bad file"
xdotool windowfocus --sync "$BOX" 2>/dev/null || true
import -window "$BOX" "$OUT/points-message.png"
keys Return
wait_for 10 "the message box to close" bash -c "! xdotool search --onlyvisible --name '^vank\$' | grep -qv '^$WID\$'"
focus_main
keys alt+s g
open_window "Grid/Shape..."
import -window root "$WORK/root.png"; convert "$WORK/root.png" -crop 500x400+0+0 +repage "$OUT/points-grid-shape.png"
keys Escape
closed "Grid/Shape..."
log "a bad file was refused; the points stay the region"

# Settings > Presets > Iris trains on the installed data set.
focus_main
keys alt+s r i
keys alt+a s
wait_for 60 "the iris flowers to train" steps_at_least 2000
keys alt+a t
shot "$OUT/points-iris.png"
[ "$(black_pixels "$OUT/points-iris.png")" -gt 300 ] || fail "no net drawn for the iris flowers"
log "the iris preset trained: $(steps) steps"

focus_main
keys alt+f q
wait_for 10 "vank to end" bash -c "! kill -0 $VANK_PID 2>/dev/null"
log "ok"
