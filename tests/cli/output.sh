#!/usr/bin/env bash
# vank-train's texts on standard output (--help, --version, --preset list) into a full or a
# closed output: exit code 1 and one line on stderr saying so, never a silent success.
set -uo pipefail
TRAIN=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/vank-output.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "output FAILED: $*" >&2; exit 1; }

for what in --help --version "--preset list"; do
  for into in full closed; do
    code=0
    # shellcheck disable=SC2086  # "--preset list" is two arguments
    if [ "$into" = full ]; then
      timeout 20 "$TRAIN" $what >/dev/full 2>"$work/err" || code=$?
    else
      timeout 20 "$TRAIN" $what >&- 2>"$work/err" || code=$?
    fi
    [ "$code" -eq 1 ] || fail "$what into a $into output: exit code $code"
    [ "$(wc -l <"$work/err")" -eq 1 ] &&
      grep -q '^vank-train: cannot write to standard output (.*)$' "$work/err" ||
      fail "$what into a $into output printed: $(cat "$work/err")"
  done
  # shellcheck disable=SC2086
  timeout 20 "$TRAIN" $what >"$work/out" 2>"$work/err" || fail "$what into a file failed"
  [ -s "$work/out" ] && [ ! -s "$work/err" ] || fail "$what into a file printed wrongly"
done
echo "output: ok"
