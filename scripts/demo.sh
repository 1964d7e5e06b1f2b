#!/usr/bin/env bash
# Sets up a fresh machine under build/, installs the sample printer into it and
# runs the main job with the host program.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKVPF_TESTS=OFF -DKVPF_BENCH=OFF >/dev/null
cmake --build build/release -j "$(nproc)"

export KVPF_MACHINE_ROOT="$PWD/build/demo-machine"
rm -rf "$KVPF_MACHINE_ROOT"
host=build/release/host/drvhost

echo "== install the sample printer"
"$host" install build/release/samples/printer "Sample Printer"
echo "== list"
"$host" list
if "$host" help 2>/dev/null | grep '^  describe' >/dev/null; then
  echo "== describe (text files, then cache)"
  "$host" describe "Sample Printer"
  # sed reads to the end, so drvhost is never cut off by a closed pipe.
  "$host" describe "Sample Printer" | sed -n '1,3p'
fi

job="$KVPF_MACHINE_ROOT/job.devmode"
echo "== options of Duplex"
"$host" options "Sample Printer" Duplex
echo "== set options in a job's devmode"
"$host" set "Sample Printer" PaperSize EnvDL --devmode "$job"
# Envelopes cannot be printed on both sides: the constraints refuse this one.
"$host" set "Sample Printer" Duplex DuplexLongEdge --devmode "$job" || echo "(refused, exit $?)"
echo "== check a selection against the constraints"
"$host" check "Sample Printer" StapleInMenu Staple2
echo "== a per-user value, kept across runs"
"$host" set-value "Sample Printer" SecurePrintUserID alice --kind 2
"$host" values "Sample Printer" --kind 2 | grep SecurePrintUserID
echo "== the Basic tab's dialog template, laid out and drawn"
"$host" dialog samples/printer/res.rc 101 "$KVPF_MACHINE_ROOT/tab101.png"
