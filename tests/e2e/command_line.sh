#!/usr/bin/env bash
# The real program's command line, where no display can be opened: --help and --version
# need none, and a bad option ends with exit code 2 and one line before any window would
# open. With a good --seed it goes on to start, and then says that it has no display.
set -uo pipefail
VANK=$1
VERSION=$2  # project(VERSION) of the build
home=$(mktemp -d "${TMPDIR:-/tmp}/vank-e2e.XXXXXX")
trap 'rm -rf "$home"' EXIT
fail() { echo "e2e FAILED: $*" >&2; exit 1; }

run() {  # run <args...>: sets code, out, err
  code=0
  env -u DISPLAY -u WAYLAND_DISPLAY HOME="$home" timeout 20 "$VANK" "$@" >"$home/out" 2>"$home/err" || code=$?
  out=$(cat "$home/out")
  err=$(cat "$home/err")
}

run --help
[ "$code" -eq 0 ] || fail "--help: exit code $code"
grep -q '^Usage: vank \[--seed N\]' <<<"$out" || fail "--help printed: $out"
[ -z "$err" ] || fail "--help wrote to stderr: $err"

run --version
[ "$code" -eq 0 ] && [ "$out" = "vank $VERSION" ] || fail "--version: exit code $code, \"$out\""

run --seed 12x
[ "$code" -eq 2 ] || fail "a bad seed: exit code $code"
[ "$err" = "vank: --seed '12x' is not a number from 0 to 4294967295 (vank --help lists the options)" ] ||
  fail "a bad seed printed: $err"
[ -z "$out" ] || fail "a bad seed wrote to stdout: $out"

# Into a full or a closed output, the usage and the version fail, and say so.
for what in --help --version; do
  for into in full closed; do
    code=0
    if [ "$into" = full ]; then
      env -u DISPLAY -u WAYLAND_DISPLAY HOME="$home" timeout 20 "$VANK" "$what" >/dev/full 2>"$home/err" || code=$?
    else
      env -u DISPLAY -u WAYLAND_DISPLAY HOME="$home" timeout 20 "$VANK" "$what" >&- 2>"$home/err" || code=$?
    fi
    [ "$code" -eq 1 ] || fail "$what into a $into output: exit code $code"
    grep -q '^vank: cannot write to standard output (.*)$' "$home/err" ||
      fail "$what into a $into output printed: $(cat "$home/err")"
  done
done

run --seed 12
[ "$code" -ne 0 ] && [ "$code" -ne 2 ] || fail "a good seed without a display: exit code $code"
grep -q 'display' <<<"$err" || fail "a good seed without a display printed: $err"
echo "e2e: ok"
