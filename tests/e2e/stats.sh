#!/usr/bin/env bash
# The Statistics window in the real program under Xvfb: opened from the View menu while a
# map trains, with the item checked; its figures and all four curves drawn beside the map;
# closed and opened again by the item; Quit with it open ends the program with code 0.
# Usage: stats.sh <vank> <output folder>; the picture of both windows is
# <output>/statistics.png.
VANK=$1
OUT=$2
. "$(dirname "$0")/lib.sh"

# Dark pixels (within 40 % of black) in the top HEIGHT rows of a picture: text.
dark_pixels_on_top() {
    convert "$1" -crop "x$2+0+0" +repage -fuzz 40% -fill black -opaque black \
        -fill white +opaque black -format '%[fx:round(w*h*(1-mean))]\n' info:
}

# The left end of the open View menu's first item, where a check mark shows (the menu
# opens at the same place every time: there is no window manager).
view_menu_shot() {
    focus_main
    keys alt+v
    sleep 0.3
    import -window root "$WORK/root.png"
    convert "$WORK/root.png" -crop 20x18+216+57 +repage "$1"
    keys Escape
}

start_x
start_vank stats

# A cosine map of 20 x 20, 20 patterns per batch, 1 ms between batches, as in train.sh.
choose_grid 6 20 20
choose_pace 20 0.001

view_menu_shot "$WORK/menu-unchecked.png"
keys alt+a s
wait_for 10 "the title to count steps" steps_at_least 1

# View > Statistics opens the window, beside the main window.
focus_main
keys alt+v s
STATS=$(find_window '^vank statistics$') || fail "no window \"vank statistics\""
[ -n "$STATS" ] || fail "no window \"vank statistics\""
eval "$(xdotool getwindowgeometry --shell "$STATS")"
[ "$X" -gt 330 ] || fail "the statistics window opens at x = $X, over the main window"
log "statistics window at $X,$Y, ${WIDTH}x$HEIGHT"

view_menu_shot "$WORK/menu-checked.png"
marked=$(pixels_differing "$WORK/menu-unchecked.png" "$WORK/menu-checked.png")
[ "$marked" -gt 15 ] || fail "the View menu looks the same with the window open ($marked pixels differ)"
log "the Statistics item is checked while the window is open"

# Training goes on; the window keeps measuring. This is the picture for the README.
wait_for 60 "a few thousand steps" steps_at_least 3000
sleep 0.5
import -window root "$WORK/both.png"
convert "$WORK/both.png" -crop 810x550+25+25 +repage "$OUT/statistics.png"
import -window "$STATS" "$WORK/stats.png"
for colour in 005ac8 c8321e 008c46 963caa; do
    n=$(pixels_of "$WORK/stats.png" $colour)
    [ "$n" -gt 20 ] || fail "only $n pixels of the curve colour #$colour in the statistics window"
done
# The figures: four rows of labels and values on top.
[ "$(dark_pixels_on_top "$WORK/stats.png" 75)" -gt 500 ] ||
    fail "no figures written in the statistics window"
log "figures and four curves drawn at $(steps) steps: $OUT/statistics.png"

# The item again closes it; once more opens it.
focus_main
keys alt+v s
wait_for 10 "the statistics window to close" window_gone '^vank statistics$'
view_menu_shot "$WORK/menu-after.png"
[ "$(pixels_differing "$WORK/menu-unchecked.png" "$WORK/menu-after.png")" -eq 0 ] ||
    fail "the Statistics item is still checked after the window closed"
focus_main
keys alt+v s
find_window '^vank statistics$' >/dev/null || fail "the statistics window did not open again"
log "closed and opened again from the menu"

# File > Quit with the window open and training running.
focus_main
keys alt+f q
exit_code_of_vank
[ "$VANK_EXIT" -eq 0 ] || fail "Quit with the statistics window open ended with code $VANK_EXIT"
log "Quit with the statistics window open: exit code 0"
log "ok"
