#!/usr/bin/env bash
# Fuzzes the map file reader and the point file reader with libFuzzer (clang,
# AddressSanitizer, UndefinedBehaviorSanitizer).
# Usage: scripts/fuzz.sh [--short] [seconds]
#   --short   about 20 seconds per reader, as ./test.sh runs it; otherwise 300 seconds per
#             reader or the given number.
# Builds in build-fuzz/, keeps the corpora in build-fuzz/corpus/ and build-fuzz/corpus-points/
# (seeded with a few small files), writes any crashing input to build-fuzz/crash-*. Exits
# non-zero on a crash; skips with a message when clang or libFuzzer is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=300
if [ "${1:-}" = "--short" ]; then
  seconds=20
  shift
fi
if [ -n "${1:-}" ]; then seconds=$1; fi

if ! command -v clang >/dev/null 2>&1 || ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang is not installed; skipping the fuzz run"
  exit 0
fi
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char *, unsigned long) { return 0; }\n' \
  >"$probe/probe.cpp"
if ! clang++ -fsanitize=fuzzer "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1; then
  echo "fuzz: clang has no libFuzzer (Debian: libclang-rt-14-dev); skipping the fuzz run"
  exit 0
fi

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVANK_FUZZ=ON -DVANK_SANITIZE=ON >/dev/null
cmake --build build-fuzz --target fuzz_map_file fuzz_point_file

corpus=build-fuzz/corpus
mkdir -p "$corpus"
printf '3 2 2\n\n 0.500000 -0.250000  1.000000\n-1.000000  0.000000  0.123457\n\n 0.100000  0.200000  0.300000\n 0.400000  0.500000  0.600000\n' >"$corpus/seed-2x2"
printf '0x3 1 1 1 2 3' >"$corpus/seed-hex"
printf '07 1 2 1e3 -1000.5 0 4 5 6 junk' >"$corpus/seed-octal"
printf '0 46341 46341 1 2 3' >"$corpus/seed-overflow"
printf '2 4294967299 1 0 0 0' >"$corpus/seed-wide"
printf '1 3 1 nan inf -inf 1 2 3 4 5' >"$corpus/seed-short"

# -rss_limit_mb keeps the run honest about memory; the harness caps single allocations.
build-fuzz/bin/fuzz_map_file -max_total_time="$seconds" -max_len=4096 -rss_limit_mb=2048 \
  -artifact_prefix=build-fuzz/ -print_final_stats=1 "$corpus" 2>build-fuzz/fuzz.log || {
  status=$?
  tail -40 build-fuzz/fuzz.log >&2
  echo "fuzz: the map file reader failed (status $status); the input is in build-fuzz/" >&2
  exit 1
}
grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' build-fuzz/fuzz.log || true

points=build-fuzz/corpus-points
mkdir -p "$points"
printf 'x,y,z,species\n5.1,3.5,1.4,setosa\n# comment\n\n7.0,3.2,4.7,"versi color"\n' >"$points/seed-labels"
printf '1 2\r\n3\t4\r\n-1e-3;+5E2\n' >"$points/seed-flat"
printf '1 2 3\n4 5\n1,,2\n1 nan\n1e999 0\n' >"$points/seed-bad"
printf '\xef\xbb\xbfa b\n1.5 2.5\n2 1 c\n' >"$points/seed-bom"
build-fuzz/bin/fuzz_point_file -max_total_time="$seconds" -max_len=8192 -rss_limit_mb=2048 \
  -artifact_prefix=build-fuzz/ -print_final_stats=1 "$points" 2>build-fuzz/fuzz-points.log || {
  status=$?
  tail -40 build-fuzz/fuzz-points.log >&2
  echo "fuzz: the point file reader failed (status $status); the input is in build-fuzz/" >&2
  exit 1
}
grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' build-fuzz/fuzz-points.log || true
echo "fuzz: no failure in $seconds seconds per reader"
