#!/usr/bin/env bash
# The README's headline picture is now made by vank-train (a map that has learned its
# shape, not one caught halfway through training): this runs scripts/pictures.sh, which
# makes it together with the unfolding animation. Before that, docs/statistics.png (the
# Statistics window beside a training map) and docs/seeing.png (the samples beside the
# lattice window) are refreshed from the newest runs of tests/e2e/stats.sh and
# tests/e2e/seeing.sh, when there are any and no arguments were given.
if [ $# -eq 0 ]; then
    cd "$(dirname "$0")/.."
    stats=$(ls -t build*/e2e-stats/statistics.png 2>/dev/null | head -n1 || true)
    if [ -n "$stats" ] && [ -f "$stats" ]; then
        cp "$stats" docs/statistics.png
        echo "docs/statistics.png updated from $stats"
    fi
    seeing=$(ls -t build*/e2e/seeing.png 2>/dev/null | head -n1 || true)
    if [ -n "$seeing" ] && [ -f "$seeing" ]; then
        cp "$seeing" docs/seeing.png
        echo "docs/seeing.png updated from $seeing"
    fi
    cd - >/dev/null
fi
exec "$(dirname "$0")/pictures.sh" "$@"
