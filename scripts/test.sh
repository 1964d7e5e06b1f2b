#!/usr/bin/env bash
# Sets up the machine, builds with AddressSanitizer and UndefinedBehaviorSanitizer
# (clang) and runs every test with ctest, which also replays each libFuzzer
# target over its seed corpus. A Release tree built with g++ and warnings as
# errors is built first.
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

# The Release tree built with g++ and warnings as errors catches the warnings
# only g++'s optimiser sees (the product only, to keep CI short).
cmake -S . -B build/release-werror -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ -DKVPF_WERROR=ON -DKVPF_TESTS=OFF -DKVPF_BENCH=OFF >/dev/null
cmake --build build/release-werror -j "$jobs"
phase_done "release build"

# One tree built by clang with both sanitizers holds the product, the tests,
# the benchmarks and the fuzz targets: the code is compiled once for all of
# them. Light optimisation (-O1) with debug information keeps the reports
# readable and runs the sanitized tests about twice as fast as -O0.
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g" "-DCMAKE_C_FLAGS_DEBUG=-O1 -g" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKVPF_SANITIZE=ON -DKVPF_WERROR=ON -DKVPF_BENCH=ON >/dev/null
cmake --build build/test -j "$jobs"
phase_done "test build"

# The leak scan of this clang's sanitizer runtime guesses the bounds of a
# library's dynamic thread-local block (the plug-ins are loaded at run time)
# from a header of an older C library's layout; where the block happens to
# start 16 bytes into a page it reads a made-up range and dies ("Tracer caught
# signal 11"). Untracked, those blocks are not scanned: an object that only
# they point to at exit would be reported as a leak, never missed.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0"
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
