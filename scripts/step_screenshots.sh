#!/usr/bin/env bash
# Refreshes the pictures of the README's "Seeing one step" from the newest run of the
# end-to-end test step.sh (<build folder>/e2e/): docs/step.png, a single step on the sphere,
# and docs/depth_stretch.png, the same sphere net plain and with depth shading and colour by
# stretch, side by side. Needs ImageMagick (installed with the test packages).
# Usage: scripts/step_screenshots.sh [e2e folder]
set -euo pipefail
cd "$(dirname "$0")/.."
folder=${1:-}
if [ -z "$folder" ]; then
    folder=$(ls -td build*/e2e 2>/dev/null | while read -r f; do
        [ -f "$f/step.png" ] && [ -f "$f/styled.png" ] && { echo "$f"; break; }
    done || true)
fi
for f in step.png plain.png styled.png; do
    if [ -z "$folder" ] || [ ! -f "$folder/$f" ]; then
        echo "step_screenshots.sh: no build*/e2e/$f yet; run the end-to-end tests (./test.sh)" >&2
        exit 1
    fi
done
mkdir -p docs
cp "$folder/step.png" docs/step.png
# A thin grey rule between the two nets.
convert "$folder/plain.png" -size 2x1 xc:'#c0c0c0' "$folder/styled.png" \
    -gravity center -background '#c0c0c0' +append +repage docs/depth_stretch.png
echo "docs/step.png and docs/depth_stretch.png updated from $folder"
