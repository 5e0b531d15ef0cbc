#!/usr/bin/env bash
# Makes the README's pictures with vank-train: docs/screenshot.png, a 20 x 20 map that has
# learned the cosine surface, and docs/unfolding.gif with docs/unfolding-strip.png, a 20 x 20
# map unfolding over the sphere, from frames written by vank-train --frames,
# docs/points.png, three of the data sets' maps, docs/points-labels.png, the iris map
# and lattice by label, and docs/hexagonal.png, the hexagonal preset's map.
#
# Usage: scripts/pictures.sh [--out DIR] [path/to/vank-train]
#   --out DIR    write the pictures there instead of docs/ (the tests do, into the build)
#   Without a vank-train, the Release build in build/ is made (as ./run.sh makes it).
# Needs ImageMagick's convert for the animation and the strip (scripts/deps.sh test).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/docs
train=
while [ $# -gt 0 ]; do
  case "$1" in
    --out) out=$2; shift 2 ;;
    *) train=$1; shift ;;
  esac
done
if [ -z "$train" ]; then
  "$root/scripts/deps.sh" build
  cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$root/build" --target vank-train >/dev/null
  train=$root/build/bin/vank-train
fi
command -v convert >/dev/null || { echo "pictures.sh: ImageMagick's convert is missing" >&2; exit 1; }
mkdir -p "$out"
work=$(mktemp -d "${TMPDIR:-/tmp}/vank-pictures.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The headline: a large starting radius that shrinks to about one node over the run lets
# the map spread over the whole surface before it settles into its folds; the camera is
# tilted and turned so the central peak and the rim show in perspective.
"$train" --shape cosine --size 20x20 --seed 7 --radius 10 --radius-decay -0.19 \
  --rate-decay -0.25 --steps 200000 --view 480x360 --tilt -55 --turn 30 --quiet \
  --png "$out/screenshot.png"

# The sphere: the crumpled start pulls together within a few dozen steps, spreads into a
# sheet and wraps itself round the sphere over the next thousands. Both runs use the same
# seed, so the second repeats the first's 1000 steps and goes on; frames come every 20 steps
# at first, then every 1000.
sphere=(--shape sphere --size 20x20 --seed 7 --radius 10 --radius-decay -0.22 --rate-decay -0.25
        --view 240x240 --tilt -30 --turn 20 --quiet)
"$train" "${sphere[@]}" --steps 1000 --frames "$work/early" --every 20
"$train" "${sphere[@]}" --steps 40000 --frames "$work/late" --every 1000
frames=()
for step in 20 40 60 80 100 140 200 260 340 440 560 700 860 1000; do
  frames+=("$work/early/frame-$(printf %06d $((step / 20))).png")
done
for step in 2000 3000 4000 6000 8000 11000 15000 20000 26000 33000 40000; do
  frames+=("$work/late/frame-$(printf %06d $((step / 1000))).png")
done
last=${frames[${#frames[@]}-1]}
# 120 ms a frame and two seconds on the last; -strip keeps dates out, so the files only
# change when the pictures do.
convert -delay 12 "${frames[@]:0:${#frames[@]}-1}" -delay 200 "$last" -loop 0 -strip \
  "$out/unfolding.gif"
convert "$work/early/frame-000001.png" "$work/early/frame-000005.png" \
  "$work/early/frame-000050.png" "$work/late/frame-000008.png" "$work/late/frame-000040.png" \
  +append -strip "$out/unfolding-strip.png"

# Your own data: the data sets' presets, each trained for its steps from seed 1: the ring
# (its hole left open), the two clusters and the iris flowers, tilted to show the third axis.
"$train" --preset ring --seed 1 --view 240x240 --quiet --png "$work/ring.png"
"$train" --preset clusters --seed 1 --view 240x240 --quiet --png "$work/clusters.png"
"$train" --preset iris --seed 1 --view 240x240 --tilt -60 --quiet \
  --png "$work/iris.png"
convert "$work/ring.png" "$work/clusters.png" "$work/iris.png" +append -strip \
  "$out/points.png"

# The iris flowers by label: the map over its points coloured by species (Show Samples) and
# the lattice's Labels view with its legend.
"$train" --preset iris --seed 1 --view 300x300 --tilt -60 --samples --quiet \
  --png "$work/iris-map.png" --lattice "$work/iris-labels.png" --lattice-view labels \
  --lattice-size 300x300
convert "$work/iris-map.png" "$work/iris-labels.png" +append -strip \
  "$out/points-labels.png"

# The hexagonal lattice: its preset, whose net of triangles shows each node's six
# neighbours.
"$train" --preset hexagonal --seed 1 --view 320x320 --quiet --png "$out/hexagonal.png"
echo "pictures.sh: $out/screenshot.png, $out/unfolding.gif, $out/unfolding-strip.png," \
  "$out/points.png, $out/points-labels.png, $out/hexagonal.png"
