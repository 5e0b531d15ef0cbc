#!/usr/bin/env bash
# Builds vank's packages from a Release build:
#   deb  vank_<version>_<arch>.deb in build-pkg/ (cpack -G DEB; Depends from dpkg-shlibdeps)
#   zip  vank-<version>-win64.zip in build-pkg-win/ (the MinGW cross build; cpack -G ZIP)
# Usage: scripts/package.sh [deb|zip|all]   (default: deb). Installs what is missing first.
# Prints the path of each package it made as its last lines.
# Environment: VANK_PKG_BUILD_DIR and VANK_PKG_WIN_BUILD_DIR override the build folders.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

what=${1:-deb}
case "$what" in
  deb | zip | all) ;;
  *) echo "usage: $0 [deb|zip|all]" >&2; exit 2 ;;
esac
jobs=$(nproc 2>/dev/null || echo 2)
made=()

if [ "$what" != zip ]; then
  scripts/deps.sh package
  build=${VANK_PKG_BUILD_DIR:-$root/build-pkg}
  # The prefix the package installs into, so the man page names the right folders.
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
  cmake --build "$build" -j "$jobs"
  rm -f "$build"/vank_*.deb
  (cd "$build" && cpack -G DEB >cpack-deb.log 2>&1) || {
    tail -n 30 "$build/cpack-deb.log" >&2
    echo "package: cpack -G DEB failed (log: $build/cpack-deb.log)" >&2
    exit 1
  }
  made+=("$(ls "$build"/vank_*.deb)")
fi

if [ "$what" != deb ]; then
  scripts/deps.sh windows
  build=${VANK_PKG_WIN_BUILD_DIR:-$root/build-pkg-win}
  # The build runs its tools (the icon, the example maps) under Wine; a prefix of its own
  # keeps them out of the user's.
  export WINEPREFIX=${WINEPREFIX:-$build/wine-prefix}
  export WINEDEBUG=${WINEDEBUG:--all}
  export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml=;winedbg.exe,winemenubuilder.exe=d"}
  mkdir -p "$build"
  cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j "$jobs"
  rm -f "$build"/vank-*-win64.zip
  (cd "$build" && cpack -G ZIP >cpack-zip.log 2>&1) || {
    tail -n 30 "$build/cpack-zip.log" >&2
    echo "package: cpack -G ZIP failed (log: $build/cpack-zip.log)" >&2
    exit 1
  }
  made+=("$(ls "$build"/vank-*-win64.zip)")
fi

printf '%s\n' "${made[@]}"
