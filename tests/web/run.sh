#!/usr/bin/env bash
# Builds the page (scripts/build_web.sh) and runs its tests in headless Chromium, one
# browser for all of them. The Linux build's vank-train gives the pictures and maps the
# page must equal: the first argument, else build-test/bin/vank-train.
# Usage: tests/web/run.sh [vank-train]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
train=${1:-$root/build-test/bin/vank-train}
[ -x "$train" ] || { echo "web tests: no vank-train at $train (build the Linux program first)" >&2; exit 2; }
"$root/scripts/build_web.sh"
# puppeteer-core only drives the Chromium that is installed; it downloads no browser.
(cd "$here" && npm ci --no-audit --no-fund --silent)
VANK_SITE=${VANK_WEB_BUILD_DIR:-$root/build-web}/site VANK_TRAIN=$train \
  node --test --test-reporter=spec "$here/page.test.js"
