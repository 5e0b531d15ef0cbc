#!/usr/bin/env bash
# Opens a real FLTK dialog under Xvfb, takes a screenshot, plays keys on it and prints what
# the dialog procedure read. Run from the build folder's bin/ parent:
#   tests/platform/dialog/show_dialog.sh <build>/bin/vank_dialog_show_rc [mode] [png] [xdotool args...]
# mode: dialog (Parameters...), about, chooser (Save Map...), chooser-load (Load Map...). Each further argument is one xdotool command,
# e.g. 'key alt+p' 'type 250' 'key Return'.
set -euo pipefail
# FLTK gets a home of its own; VANK_HOME names one the caller made (and removes).
if [ -z "${VANK_IN_XVFB:-}" ]; then
  home=${VANK_HOME:-}
  if [ -z "$home" ]; then
    home=$(mktemp -d)
    trap 'rm -rf "$home"' EXIT
  fi
  # Not exec: the trap must still remove the home it made.
  status=0
  VANK_IN_XVFB=1 HOME="$home" xvfb-run -a -s "-screen 0 800x600x24" "$0" "$@" || status=$?
  exit "$status"
fi
program=$1; mode=${2:-dialog}; png=${3:-dialog.png}; shift $(( $# < 3 ? $# : 3 ))
case "$mode" in
  about) name='^About' ;; chooser-load) name='^Load' ;; chooser) name='^Save' ;; *) name='^Param' ;;
esac
out=$(mktemp)
"$program" "$mode" >"$out" 2>&1 &
pid=$!
window=$(timeout 10 xdotool search --sync --onlyvisible --name "$name" | head -1)
xdotool windowfocus --sync "$window"
sleep 0.3
import -window root "$png"
for action in "$@"; do
  eval "xdotool $action"
  sleep 0.3
done
for _ in $(seq 30); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
grep -E '^(result|ticks|file|[0-9]+)=' "$out" || true
rm -f "$out"
