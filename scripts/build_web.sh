#!/usr/bin/env bash
# Builds vank for the browser with Debian's Emscripten into build-web/ and puts the page
# together in build-web/site/: index.html, its style and script, vank.js and vank.wasm.
# The folder is all a static web server needs; nothing in it calls out to anywhere.
#
# Usage: scripts/build_web.sh            (from anywhere; installs what is missing)
# Environment: VANK_WEB_BUILD_DIR overrides build-web.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build_dir=${VANK_WEB_BUILD_DIR:-$root/build-web}

scripts/deps.sh web
# Debian's emcc runs its JavaScript tools with the machine's Node.js, which must find
# Debian's JavaScript modules.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
jobs=$(nproc 2>/dev/null || echo 2)

# The toolchain file directly rather than emcmake, which would make the build run its own
# tools (the resource translator) with a Node.js option that current Node.js refuses.
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node)" >/dev/null
cmake --build "$build_dir" -j "$jobs" --target vank vank_bench_web

site=$build_dir/site
rm -rf "$site"
mkdir -p "$site"
cp platform/web/site/index.html platform/web/site/vank.css platform/web/site/vank_page.js \
   platform/web/site/bench.html "$site/"
cp "$build_dir/bin/vank.js" "$build_dir/bin/vank.wasm" "$site/"
cp "$build_dir/bin/vank_bench_web.js" "$build_dir/bin/vank_bench_web.wasm" "$site/"
echo "vank: the page is in $site (scripts/serve_web.sh serves it)"
