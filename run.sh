#!/usr/bin/env bash
# Installs what is missing, builds vank and starts it.
set -euo pipefail
cd "$(dirname "$0")"

scripts/deps.sh build
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target vank
exec build/bin/vank "$@"
