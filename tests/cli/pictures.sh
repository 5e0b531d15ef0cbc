#!/usr/bin/env bash
# Runs scripts/pictures.sh with the built vank-train into a folder of the build and checks
# what it made: the headline picture at its size, the animation with all its frames, the
# strip of five frames, the data sets' strip of three maps and the iris map by label.
# Usage: pictures.sh <scripts/pictures.sh> <vank-train> <output folder>
set -uo pipefail
script=$1 train=$2 out=$3
fail() { echo "pictures FAILED: $*" >&2; exit 1; }
rm -rf "$out"
bash "$script" --out "$out" "$train" || fail "pictures.sh ended with exit code $?"
[ "$(identify -format '%wx%h' "$out/screenshot.png")" = 480x360 ] || fail "screenshot.png size"
frames=$(identify "$out/unfolding.gif" | wc -l)
[ "$frames" -eq 25 ] || fail "unfolding.gif has $frames frames, expected 25"
[ "$(identify -format '%wx%h' "$out/unfolding-strip.png")" = 1200x240 ] || fail "strip size"
[ "$(identify -format '%wx%h' "$out/points.png")" = 720x240 ] || fail "points.png size"
[ "$(identify -format '%wx%h' "$out/points-labels.png")" = 600x300 ] || fail "points-labels.png size"
[ "$(identify -format '%wx%h' "$out/hexagonal.png")" = 320x320 ] || fail "hexagonal.png size"
echo "pictures: ok ($out)"
