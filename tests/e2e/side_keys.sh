#!/usr/bin/env bash
# Keys pressed while a side window has the keyboard, in the real program under Xvfb: F8 in
# the Statistics window trains one step and the main window shows its red explanation at
# once, and Ctrl+I in the Quick Guide initialises the map and the main window shows the
# fresh net without the explanation. The pointer stays away from the main window all the
# while, so nothing but the command itself can make it repaint.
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
log "ok"
