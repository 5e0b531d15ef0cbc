#!/usr/bin/env bash
# Installs what is missing, builds every test with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs them all (the end-to-end ones in a real window under
# Xvfb). Exits non-zero when any test fails.
set -euo pipefail
cd "$(dirname "$0")"

scripts/deps.sh test
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DVANK_TESTS=ON -DVANK_SANITIZE=ON -DVANK_WERROR=ON >/dev/null
cmake --build build-test -j "$jobs"
ctest --test-dir build-test --output-on-failure -j "$jobs"

# The same program as a web page, built with Emscripten and tested in headless Chromium.
scripts/deps.sh web
tests/web/run.sh build-test/bin

# The benchmarks and the fuzz target must keep building; they are run by hand (see README).
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANK_BENCH=ON >/dev/null
cmake --build build-bench -j "$jobs"
if [ -x scripts/fuzz.sh ]; then
  scripts/fuzz.sh --short
fi

# The .deb, built from a Release build and tested as installed.
if [ -x scripts/test_package.sh ]; then
  scripts/test_package.sh
fi

# The same program built for Windows, tested under Wine, and its zip.
if [ -x scripts/test_windows.sh ]; then
  scripts/test_windows.sh
fi
