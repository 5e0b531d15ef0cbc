#!/usr/bin/env bash
# The page's speed in headless Chromium, beside the Linux build's: the benchmark page
# (bench.html, from scripts/build_web.sh) trains bench_train's start-up case and redraws a
# fresh 100 x 100 map in 640 x 640; bench_train's start-up case is run natively for
# comparison when build-bench/ has it (./test.sh builds it).
# Goals: training at least half the Linux build's steps per second; 60 redraws a second.
# Usage: bench/web.sh     (builds the page first; installs what is missing)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
scripts/build_web.sh >/dev/null
(cd tests/web && npm ci --no-audit --no-fund --silent)
web=$(node tests/web/bench.js "$here/build-web/site")
steps=$(echo "$web" | sed -n 's/.*"steps_per_s": *\([0-9.]*\).*/\1/p')
fps=$(echo "$web" | sed -n 's/.*"frames_per_s": *\([0-9.]*\).*/\1/p')
echo "page: training $steps steps/s; redraw of a fresh 100 x 100 map in 640 x 640: $fps frames/s"
native=build-bench/bin/bench_train
if [ -x "$native" ]; then
  # Its closing summary: "Startup  engine  N steps/s, ...".
  linux=$("$native" --benchmark_filter='BM_Engine_Startup' 2>/dev/null |
          awk '$1 == "Startup" && $2 == "engine" { print $3; exit }')
  awk -v w="$steps" -v l="$linux" 'BEGIN { if (l > 0) printf "linux: training %.0f steps/s; the page runs %.2f of it\n", l, w / l }'
fi
awk -v f="$fps" 'BEGIN { exit !(f >= 60) }' || echo "web.sh: the redraw is under 60 frames/s" >&2
