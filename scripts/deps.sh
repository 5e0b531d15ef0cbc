#!/usr/bin/env bash
# Installs the Debian packages a step needs, and only those that are missing.
# Usage: scripts/deps.sh build|package|test|windows|web
# Package sets are cumulative: package includes build, test includes both; windows is all
# the Windows cross build and its run under Wine need (scripts/test_windows.sh), without the
# Linux build's own.
set -euo pipefail

build_pkgs=(build-essential cmake ninja-build pkg-config libfltk1.3-dev fluid libx11-dev
            libfreetype-dev libfontconfig-dev fonts-dejavu-core libstb-dev)
# cpack -G DEB: dpkg-shlibdeps (dpkg-dev) finds the libraries' packages, and CPack asks
# file(1) which installed files are programs.
package_pkgs=(dpkg-dev file)
test_pkgs=(googletest libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
           xvfb xauth xdotool imagemagick x11-utils
           desktop-file-utils man-db)
windows_pkgs=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
              wine wine64 cmake ninja-build googletest xvfb xauth xdotool imagemagick x11-utils
              libstb-dev)
# The browser build (scripts/build_web.sh) and its tests in headless Chromium, driven by
# puppeteer-core from npm (tests/web/).
# Node.js and npm come from Debian only where the machine has none of its own.
web_pkgs=(emscripten cmake ninja-build libstb-dev fonts-dejavu-core python3 chromium)
command -v node >/dev/null 2>&1 || web_pkgs+=(nodejs)
command -v npm >/dev/null 2>&1 || web_pkgs+=(npm)

case "${1:-build}" in
  build)   want=("${build_pkgs[@]}") ;;
  package) want=("${build_pkgs[@]}" "${package_pkgs[@]}") ;;
  test)    want=("${build_pkgs[@]}" "${package_pkgs[@]}" "${test_pkgs[@]}") ;;
  windows) want=("${windows_pkgs[@]}") ;;
  web)     want=("${web_pkgs[@]}") ;;
  *) echo "usage: $0 build|package|test|windows|web" >&2; exit 2 ;;
esac

missing=()
for p in "${want[@]}"; do
  # dpkg-query reports "install ok installed" only for a package that is fully set up.
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1; then
  SUDO=(sudo)
else
  echo "vank: these Debian packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
  exit 1
fi

echo "vank: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -q
"${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
