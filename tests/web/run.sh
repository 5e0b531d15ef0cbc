#!/usr/bin/env bash
# Builds the page (scripts/build_web.sh) and runs its tests in headless Chromium, one
# browser for all of them. The Linux test build gives the pictures and maps the page must
# equal: vank-train and vank_web_reference from its bin/ folder (default build-test/bin).
# Usage: tests/web/run.sh [folder of the Linux test build's programs]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
bin=${1:-$root/build-test/bin}
for program in vank-train vank_web_reference; do
  [ -x "$bin/$program" ] ||
    { echo "web tests: no $program in $bin (build the Linux tests first: ./test.sh)" >&2; exit 2; }
done
"$root/scripts/build_web.sh"
# puppeteer-core only drives the Chromium that is installed; it downloads no browser.
(cd "$here" && npm ci --no-audit --no-fund --silent)
VANK_SITE=${VANK_WEB_BUILD_DIR:-$root/build-web}/site VANK_TRAIN=$bin/vank-train \
  VANK_REFERENCE=$bin/vank_web_reference \
  node --test "$here/page.test.js"
