#!/usr/bin/env bash
# Sets up the machine, builds with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs every test with ctest. The libFuzzer targets are built with clang
# first (with both sanitizers), and ctest replays each over its seed corpus.
# A Release tree built with g++ and warnings as errors catches the warnings
# only the optimiser sees (the product only, to keep CI short).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh

source scripts/ccache.sh
jobs=${KVPF_JOBS:-$(nproc)}
ccache --zero-stats >/dev/null

# Each phase prints its wall time on one line, so a slow phase is seen.
phase_start=$SECONDS
phase_done() {
  echo "phase $1: $((SECONDS - phase_start)) s"
  phase_start=$SECONDS
}

# The fuzz targets are built with light optimisation (-O1) and debug
# information: enough for fuzzing, and much quicker to build than -O2.
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g -DNDEBUG" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKVPF_FUZZ=ON -DKVPF_TESTS=OFF -DKVPF_BENCH=OFF -DKVPF_WERROR=ON >/dev/null
fuzz_targets=$(for f in fuzz/*_fuzzer.cpp; do basename "$f" .cpp; done)
# shellcheck disable=SC2086
cmake --build build/fuzz -j "$jobs" --target $fuzz_targets drvhost
phase_done "fuzz build"

cmake -S . -B build/release-werror -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ -DKVPF_WERROR=ON -DKVPF_TESTS=OFF -DKVPF_BENCH=OFF >/dev/null
cmake --build build/release-werror -j "$jobs"
phase_done "release build"

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DKVPF_SANITIZE=ON -DKVPF_WERROR=ON -DKVPF_BENCH=ON \
  -DKVPF_FUZZ_BUILD_DIR="$PWD/build/fuzz" >/dev/null
cmake --build build/test -j "$jobs"
phase_done "test build"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd build/test
set +e
ctest --output-on-failure -j "$jobs" 2>&1 | tee ctest.log
status=${PIPESTATUS[0]}
set -e
phase_done "ctest"
echo "compiler cache:"
ccache --show-stats | sed -n '/^Cacheable/,/^Local storage/p' | sed '$d'
# ctest's summary closes the output.
grep -E '^[0-9]+% tests passed|^Total Test time' ctest.log || true
exit "$status"
