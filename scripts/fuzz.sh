#!/usr/bin/env bash
# Fuzzes the map file, point file and timeline file readers with libFuzzer (clang,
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
cmake --build build-fuzz --target fuzz_map_file fuzz_point_file fuzz_timeline_file

corpus=build-fuzz/corpus
mkdir -p "$corpus"
printf '3 2 2\n\n 0.500000 -0.250000  1.000000\n-1.000000  0.000000  0.123457\n\n 0.100000  0.200000  0.300000\n 0.400000  0.500000  0.600000\n' >"$corpus/seed-2x2"
printf '0x3 1 1 1 2 3' >"$corpus/seed-hex"
printf '07 1 2 1e3 -1000.5 0 4 5 6 junk' >"$corpus/seed-octal"
printf '0 46341 46341 1 2 3' >"$corpus/seed-overflow"
printf '2 4294967299 1 0 0 0' >"$corpus/seed-wide"
printf '1 3 1 nan inf -inf 1 2 3 4 5' >"$corpus/seed-short"

# fuzz TARGET CORPUS MAX_LEN LOG WHAT: runs one target over its corpus. -rss_limit_mb keeps
# the run honest about memory; the harnesses cap single allocations.
fuzz() {
  local target=$1 corpus=$2 max_len=$3 log=$4 what=$5
  build-fuzz/bin/"$target" -max_total_time="$seconds" -max_len="$max_len" -rss_limit_mb=2048 \
    -artifact_prefix=build-fuzz/ -print_final_stats=1 "$corpus" 2>"$log" || {
    status=$?
    tail -40 "$log" >&2
    echo "fuzz: the $what reader failed (status $status); the input is in build-fuzz/" >&2
    exit 1
  }
  grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$log" || true
}
fuzz fuzz_map_file "$corpus" 4096 build-fuzz/fuzz.log "map file"

points=build-fuzz/corpus-points
mkdir -p "$points"
printf 'x,y,z,species\n5.1,3.5,1.4,setosa\n# comment\n\n7.0,3.2,4.7,"versi color"\n' >"$points/seed-labels"
printf '1 2\r\n3\t4\r\n-1e-3;+5E2\n' >"$points/seed-flat"
printf '1 2 3\n4 5\n1,,2\n1 nan\n1e999 0\n' >"$points/seed-bad"
printf '\xef\xbb\xbfa b\n1.5 2.5\n2 1 c\n' >"$points/seed-bom"
fuzz fuzz_point_file "$points" 8192 build-fuzz/fuzz-points.log "point file"

timelines=build-fuzz/corpus-timelines
mkdir -p "$timelines"
params='params 0 1 1 3fe0000000000000 3fe3333333333333 bfb999999999999a 4004000000000000 bfb999999999999a 3fa999999999999a'
printf 'vank timeline 1\nsize 1 2\nspacing 100\nsnapshots 2\nsnapshot 0 00000001\n%s\n3fe0000000000000 0000000000000000 0000000000000000\nbfe0000000000000 0000000000000000 0000000000000000\nsnapshot 5 9abcdef0\n%s\n3fd0000000000000 3ff0000000000000 0000000000000000\n7ff8000000000000 fff0000000000000 8000000000000000\nend\n' \
  "$params" "$params" >"$timelines/seed-two"
printf 'vank timeline 2\nsize 1 2\nlattice hexagonal wrapped\nspacing 100\nsnapshots 1\nsnapshot 0 00000001\n%s\n3fe0000000000000 0000000000000000 0000000000000000\nbfe0000000000000 0000000000000000 0000000000000000\nend\n' \
  "$params" >"$timelines/seed-hexagonal"
printf 'vank timeline 1\r\nsize 1000 1000\r\nspacing 1\r\nsnapshots 3\r\nsnapshot 7 00000000\r\nend\r\n' >"$timelines/seed-large"
fuzz fuzz_timeline_file "$timelines" 4096 build-fuzz/fuzz-timelines.log "timeline file"
echo "fuzz: no failure in $seconds seconds per reader"
