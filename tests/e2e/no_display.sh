#!/usr/bin/env bash
# Started where no display can be opened, the program says so in one line on stderr and
# ends with a non-zero exit code; it neither hangs nor crashes.
set -uo pipefail
VANK=$1
home=$(mktemp -d "${TMPDIR:-/tmp}/vank-e2e.XXXXXX")
trap 'rm -rf "$home"' EXIT

code=0
env -u DISPLAY -u WAYLAND_DISPLAY HOME="$home" timeout 20 "$VANK" >"$home/out" 2>"$home/err" || code=$?
lines=$(wc -l <"$home/err")
echo "e2e: exit code $code, stderr: $(cat "$home/err")"
[ "$code" -ne 0 ] || { echo "e2e FAILED: exit code 0 without a display" >&2; exit 1; }
[ "$code" -ne 124 ] || { echo "e2e FAILED: still running after 20 s without a display" >&2; exit 1; }
[ "$code" -lt 128 ] || { echo "e2e FAILED: ended by signal $((code - 128))" >&2; exit 1; }
[ "$lines" -eq 1 ] || { echo "e2e FAILED: $lines lines on stderr, expected one" >&2; exit 1; }
[ ! -s "$home/out" ] || { echo "e2e FAILED: output on stdout" >&2; exit 1; }
echo "e2e: ok"
