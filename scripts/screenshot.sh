#!/usr/bin/env bash
# Refreshes docs/screenshot.png (shown in the README) from the newest screenshot of the
# end-to-end tests, <build folder>/e2e/screenshot.png: a cosine map being trained; and
# docs/statistics.png, the Statistics window beside a training map.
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

# The Statistics window beside a training map, from the newest run of tests/e2e/stats.sh,
# when there is one (and no picture was named above).
if [ -z "${1:-}" ]; then
    stats=$(ls -t build*/e2e-stats/statistics.png 2>/dev/null | head -n1 || true)
    if [ -n "$stats" ] && [ -f "$stats" ]; then
        cp "$stats" docs/statistics.png
        echo "docs/statistics.png updated from $stats"
    fi
fi
