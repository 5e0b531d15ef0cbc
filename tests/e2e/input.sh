#!/usr/bin/env bash
# The real program under Xvfb, driven by the keys its menu shows and by the mouse: Space
# starts and stops training, a key of a greyed item does nothing, Ctrl+Q quits.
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

keys ctrl+q
exit_code_of_vank
[ "$VANK_EXIT" -eq 0 ] || fail "Ctrl+Q ended the program with exit code $VANK_EXIT"
log "Ctrl+Q: exit code 0"
log "ok"
