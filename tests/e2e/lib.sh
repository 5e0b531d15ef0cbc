# Shared by the end-to-end scripts: a private X server, the real program, and waits that
# poll with a deadline instead of sleeping. Source it after setting VANK (the program) and
# OUT (a folder for screenshots and logs); every failure ends the script non-zero.

set -euo pipefail

WORK=$(mktemp -d "${TMPDIR:-/tmp}/vank-e2e.XXXXXX")
XVFB_PID=
VANK_PID=
WID=

e2e_cleanup() {
    local status=$?
    if [ -n "$VANK_PID" ] && kill -0 "$VANK_PID" 2>/dev/null; then kill "$VANK_PID" 2>/dev/null || true; fi
    if [ -n "$XVFB_PID" ] && kill -0 "$XVFB_PID" 2>/dev/null; then kill "$XVFB_PID" 2>/dev/null || true; fi
    wait 2>/dev/null || true
    rm -rf "$WORK"
    exit "$status"
}
trap e2e_cleanup EXIT

log() { echo "e2e: $*"; }

fail() {
    echo "e2e FAILED: $*" >&2
    for f in "$WORK"/vank*.err; do
        [ -s "$f" ] && { echo "--- $f" >&2; tail -n 30 "$f" >&2; }
    done
    exit 1
}

# wait_for SECONDS DESCRIPTION COMMAND...: polls COMMAND every 50 ms until it succeeds.
wait_for() {
    local seconds=$1 what=$2
    shift 2
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || fail "timed out after ${seconds}s waiting for $what"
        sleep 0.05
    done
}

# A server of our own on a display number it picks itself, so parallel runs never collide.
start_x() {
    mkdir -p "$OUT"
    local fifo="$WORK/display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" 2>"$WORK/xvfb.err" &
    XVFB_PID=$!
    wait_for 10 "Xvfb to report its display" test -s "$fifo"
    export DISPLAY=":$(head -n1 "$fifo")"
    wait_for 10 "the X server on $DISPLAY" xdpyinfo >/dev/null 2>&1
    log "X server on $DISPLAY"
}

# The program with a fresh HOME (FLTK keeps its preferences there) in the folder $WORK, or
# in the folder given after the run's name. Sets VANK_PID and WID (the main window).
start_vank() {
    local run=$1 folder=${2:-$WORK}
    mkdir -p "$WORK/home"
    # The leak checker finds fontconfig's and FLTK's own allocations kept until exit; the
    # program's own memory is checked by the headless tests, where it runs alone.
    (cd "$folder" && HOME="$WORK/home" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
        exec "$VANK") >"$WORK/vank-$run.out" 2>"$WORK/vank-$run.err" &
    VANK_PID=$!
    WID=$(timeout 20 xdotool search --sync --onlyvisible --name '^vank' | head -n1) ||
        fail "no window titled vank within 20 s"
    [ -n "$WID" ] || fail "no window titled vank"
    focus_main
}

focus_main() { xdotool windowfocus --sync "$WID" 2>/dev/null || xdotool windowfocus "$WID"; }

# Keys as the user types them into the focused window, with a pause between them so that
# a menu has opened before its item's key arrives.
keys() { xdotool key --clearmodifiers --delay 120 "$@"; }

# Finds a visible window whose title matches the regular expression; prints its id.
find_window() {
    timeout 10 xdotool search --sync --onlyvisible --name "$1" | head -n1
}

window_gone() { ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }

title() { xdotool getwindowname "$WID"; }

# The step count shown in the title ("vank" followed by the count), or 0 before any.
steps() {
    local t
    t=$(title)
    case "$t" in
        vank) echo 0 ;;
        vank\ *) echo "${t#vank}" | tr -d ' ' ;;
        *) fail "unexpected title \"$t\"" ;;
    esac
}

steps_at_least() { [ "$(steps)" -ge "$1" ]; }

# Saves the main window (client area and menu bar) as a picture.
shot() { import -window "$WID" "$1"; }

# The number of pixels of exactly the colour rrggbb in a picture.
pixels_of() {
    convert "$1" -fill white +opaque "#$2" -fill black -opaque "#$2" \
        -format '%[fx:round(w*h*(1-mean))]\n' info:
}

# The number of pure black pixels in a picture.
black_pixels() { pixels_of "$1" 000000; }

# The colour of one pixel as rrggbb.
pixel_at() {
    convert "$1[1x1+$2+$3]" -depth 8 -format '%[hex:u.p{0,0}]\n' info: | tr 'A-F' 'a-f' | tail -c 7
}

# The number of pixels in which two pictures differ.
pixels_differing() {
    compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1 || true
}

# Waits (at most 20 s) for the program to end and sets VANK_EXIT to its exit code. Not to
# be called in a command substitution: only this shell can wait for its own child.
exit_code_of_vank() {
    local deadline=$((SECONDS + 20)) state
    while state=$(cut -d' ' -f3 "/proc/$VANK_PID/stat" 2>/dev/null) && [ "$state" != Z ]; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            kill "$VANK_PID" 2>/dev/null || true
            fail "vank still runs 20 s after it was asked to end"
        fi
        sleep 0.05
    done
    VANK_EXIT=0
    wait "$VANK_PID" || VANK_EXIT=$?
    VANK_PID=
}

# FLTK shows the menu bar above the client area, inside the same X window.
MENU_BAR_HEIGHT=25

# Saves the client area of the main window (below the menu bar) as a picture.
client_shot() {
    import -window "$WID" "$WORK/window.png"
    convert "$WORK/window.png" -crop "+0+$MENU_BAR_HEIGHT" +repage "$1"
}

# Types into the field that the label with mnemonic LETTER names in the open dialog,
# replacing what it held.
dialog_field() {
    keys "alt+$1" ctrl+a
    xdotool type --delay 30 "$2"
}

# Types a file name into the open file chooser, a letter at a time as a user does: the
# chooser must keep the cursor at the end of what was typed.
chooser_type() {
    xdotool type --delay 30 -- "$1"
}

# Waits for the window titled exactly TITLE (a dialog or the chooser) and gives it the
# keyboard, as a click on it would; there is no window manager to do that.
open_window() {
    local pattern id
    pattern="^$(printf '%s' "$1" | sed 's/[.[\*^$()+?{|]/\\&/g')\$"
    id=$(find_window "$pattern") || fail "no window \"$1\""
    [ -n "$id" ] || fail "no window \"$1\""
    xdotool windowfocus --sync "$id" 2>/dev/null || true
}

closed() {
    local pattern
    pattern="^$(printf '%s' "$1" | sed 's/[.[\*^$()+?{|]/\\&/g')\$"
    wait_for 10 "\"$1\" to close" window_gone "$pattern"
}

# Settings > Grid/Shape...: the shape DOWN entries below the square in the list (3 the
# sphere, 6 the cosine surface), on a map of W x H nodes. The list is opened from the
# square, the start-up shape.
choose_grid() {
    focus_main
    keys alt+s g
    open_window "Grid/Shape..."
    # shellcheck disable=SC2046
    keys alt+s space $(printf 'Down %.0s' $(seq 1 "$1")) Return
    dialog_field w "$2"
    dialog_field h "$3"
    keys Return
    closed "Grid/Shape..."
    focus_main
}

# Settings > Parameters...: PATTERNS between redraws and a DELAY in seconds.
choose_pace() {
    focus_main
    keys alt+s p
    open_window "Parameters..."
    dialog_field p "$1"
    dialog_field d "$2"
    keys Return
    closed "Parameters..."
    focus_main
}
