#!/usr/bin/env bash
# vank-train's progress bar is for people: on a terminal it shows steps, speed and time
# left and ends with a summary line; on a pipe, or with --quiet, stderr stays empty.
set -uo pipefail
TRAIN=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/vank-progress.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "progress FAILED: $*" >&2; exit 1; }

args=(--size 20x20 --steps 20000 --seed 3 --out "$work/m.som")

# A terminal of its own through script(1); what the program writes to it lands in the file,
# between script's own first and last lines.
command -v script >/dev/null || { echo "progress: script(1) is missing (bsdutils)"; exit 1; }
TERM=dumb script -qec "$(printf '%q ' "$TRAIN" "${args[@]}")" "$work/tty" >/dev/null 2>&1 ||
  fail "exit code $? on a terminal"
tty=$(tr '\r' '\n' <"$work/tty" | grep -v '^Script ')
grep -q 'steps/s' <<<"$tty" || fail "no speed on the terminal: $tty"
grep -Eq '^ *[0-9]+% \[[#.]{30}\] [0-9]+/20000 steps' <<<"$tty" || fail "no bar: $tty"
grep -q '^vank-train: 20000 steps in .* s (.* steps/s), seed 3' <<<"$tty" ||
  fail "no summary line: $tty"
[ -s "$work/m.som" ] || fail "no map file from the terminal run"

"$TRAIN" "${args[@]}" 2>"$work/err" || fail "exit code $? on a pipe"
[ ! -s "$work/err" ] || fail "stderr on a pipe: $(cat "$work/err")"
TERM=dumb script -qec "$(printf '%q ' "$TRAIN" "${args[@]}" --quiet)" "$work/quiet" >/dev/null 2>&1 ||
  fail "exit code $? with --quiet"
quiet=$(grep -v '^Script ' "$work/quiet" | tr -d '\r\n')
[ -z "$quiet" ] || fail "output with --quiet on a terminal: $quiet"
echo "progress: ok"
