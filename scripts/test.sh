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

# Each phase prints its wall time on one line, so a slow phase is seen; the
# end of the output repeats them all.
phase_start=$SECONDS
phase_times=""
phase_done() {
  echo "phase $1: $((SECONDS - phase_start)) s"
  phase_times+="phase $1: $((SECONDS - phase_start)) s"$'\n'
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
# Every allocation records the call stack it was made from, which a report
# shows. Thirty frames a call (the default) cost the tests a tenth of their
# time, most of it filing the stacks; two keep the allocating function and
# its caller. Fewer would blind the leak check: it passes over a block whose
# stack holds no caller. A failed test runs again below with the full stacks.
full_stacks_asan_options=$ASAN_OPTIONS
export ASAN_OPTIONS="$ASAN_OPTIONS:malloc_context_size=2"

# The tests make a machine root each in the temporary folder, and many
# install the sample printer into it: on a disk that other work keeps busy
# they wait on its writes longer than they compute. A file system in memory
# takes them when the machine has one with room and keeps the extended
# attributes the platform records file owners in; the folder is removed at
# the end (pictures a golden test kept for review are moved out first).
#
# A run killed outright (SIGKILL) never reaches that removal: each run's
# folder records the run (its process id and start time), and a run removes
# the folders of runs that are gone, before it looks for room. Only those: a
# folder of a run still going, of another user, or without the record (not
# made here) is left alone.
run_of() { [ -r "/proc/$1/stat" ] && echo "$1 $(sed 's/.*) //' "/proc/$1/stat" | cut -d' ' -f20)"; }
for left in /dev/shm/kvpf-tests.*; do
  [ -d "$left" ] && [ ! -L "$left" ] && [ -O "$left" ] && [ -f "$left/run" ] || continue
  read -r left_pid left_start < "$left/run" || continue
  case "$left_pid" in '' | *[!0-9]*) continue ;; esac
  [ "$(run_of "$left_pid")" = "$left_pid $left_start" ] || rm -rf "$left"
done
test_tmp=""
if [ "$(stat -f -c %T /dev/shm 2>/dev/null)" = tmpfs ] &&
   [ "$(df -Pk /dev/shm | awk 'NR == 2 {print $4}')" -ge $((4 * 1024 * 1024)) ]; then
  test_tmp=$(mktemp -d /dev/shm/kvpf-tests.XXXXXX)
  run_of $$ > "$test_tmp/run"
  if ! python3 -c 'import os, sys; f = sys.argv[1] + "/probe"; open(f, "w").close(); os.setxattr(f, "user.kvpf.probe", b"1")' \
       "$test_tmp" 2>/dev/null; then
    rm -rf "$test_tmp"
    test_tmp=""
  fi
fi
host_tmp=${TMPDIR:-/tmp}
remove_test_tmp() {
  [ -n "$test_tmp" ] || return 0
  if [ -d "$test_tmp/kvpf-golden" ]; then
    mkdir -p "$host_tmp/kvpf-golden" && cp -r "$test_tmp/kvpf-golden/." "$host_tmp/kvpf-golden/"
  fi
  rm -rf "$test_tmp"
}
trap remove_test_tmp EXIT
cd build/test
set +e
TMPDIR=${test_tmp:-$host_tmp} ctest --output-on-failure -j "$jobs" 2>&1 | tee ctest.log
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ]; then
  echo "The failed tests again, their sanitizer reports with full allocation stacks:"
  TMPDIR=${test_tmp:-$host_tmp} ASAN_OPTIONS=$full_stacks_asan_options \
    ctest --rerun-failed --output-on-failure -j "$jobs" 2>&1 | tee ctest-rerun.log
fi
set -e
phase_done "ctest"
echo "compiler cache:"
ccache --show-stats | sed -n '/^Cacheable/,/^Local storage/p' | sed '$d'
printf '%s' "$phase_times"
# The sum of the tests' own times: what the run costs on fewer cores.
grep -E 'Test +#' ctest.log | sed -E 's/.* ([0-9.]+) sec$/\1/' |
  awk '{ sum += $1 } END { printf "sum of the tests'"'"' times: %.0f s over %d tests\n", sum, NR }'
# A test that took more than a third of its timeout is named: on a machine
# three times slower it would fail. The timeouts are the tests' own (ctest's
# listing of them), ctest's default for a test without one.
ctest --show-only=json-v1 2>/dev/null | python3 -c '
import json, re, sys
timeouts = {}
for test in json.load(sys.stdin).get("tests", []):
    timeout = 1500.0
    for prop in test.get("properties", []):
        if prop.get("name") == "TIMEOUT":
            timeout = float(prop["value"])
    timeouts[test["name"]] = timeout
for line in open(sys.argv[1], errors="replace"):
    m = re.search(r"Test +#[0-9]+: (\S+) .* ([0-9.]+) sec$", line.rstrip())
    if m and m.group(1) in timeouts and float(m.group(2)) > timeouts[m.group(1)] / 3:
        print("warning: %s took %.0f s, more than a third of its %.0f s timeout" %
              (m.group(1), float(m.group(2)), timeouts[m.group(1)]))
' ctest.log || true
# ctest's summary closes the output.
grep -E '^[0-9]+% tests passed|^Total Test time' ctest.log || true
exit "$status"
