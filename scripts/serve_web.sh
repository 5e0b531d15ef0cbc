#!/usr/bin/env bash
# Serves build-web/site/ (scripts/build_web.sh makes it) on this machine only, for trying
# the page: open http://127.0.0.1:PORT/ in a browser. Ctrl+C stops it.
# Usage: scripts/serve_web.sh [PORT]      (default 8080)
set -euo pipefail
cd "$(dirname "$0")/.."
site=${VANK_WEB_BUILD_DIR:-build-web}/site
port=${1:-8080}
if [ ! -f "$site/index.html" ]; then
  echo "vank: $site/index.html is missing; run scripts/build_web.sh first" >&2
  exit 1
fi
echo "vank: serving $site on http://127.0.0.1:$port/"
exec python3 -m http.server --bind 127.0.0.1 --directory "$site" "$port"
