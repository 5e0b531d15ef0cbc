#!/usr/bin/env bash
# Refreshes docs/screenshot.png (shown in the README) from the newest screenshot of the
# end-to-end tests, <build folder>/e2e/screenshot.png: a cosine map being trained.
# Usage: scripts/screenshot.sh [picture]
set -euo pipefail
cd "$(dirname "$0")/.."
source=${1:-}
if [ -z "$source" ]; then
    source=$(ls -t build*/e2e/screenshot.png 2>/dev/null | head -n1 || true)
fi
if [ -z "$source" ] || [ ! -f "$source" ]; then
    echo "screenshot.sh: no build*/e2e/screenshot.png yet; run the end-to-end tests (./test.sh)" >&2
    exit 1
fi
mkdir -p docs
cp "$source" docs/screenshot.png
echo "docs/screenshot.png updated from $source"
