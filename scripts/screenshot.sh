#!/usr/bin/env bash
# The README's headline picture is now made by vank-train (a map that has learned its
# shape, not one caught halfway through training): this runs scripts/pictures.sh, which
# makes it together with the unfolding animation. Before that, docs/statistics.png (the
# Statistics window beside a training map) is refreshed from the newest run of
# tests/e2e/stats.sh, when there is one and no arguments were given.
if [ $# -eq 0 ]; then
    cd "$(dirname "$0")/.."
    stats=$(ls -t build*/e2e-stats/statistics.png 2>/dev/null | head -n1 || true)
    if [ -n "$stats" ] && [ -f "$stats" ]; then
        cp "$stats" docs/statistics.png
        echo "docs/statistics.png updated from $stats"
    fi
    cd - >/dev/null
fi
exec "$(dirname "$0")/pictures.sh" "$@"
