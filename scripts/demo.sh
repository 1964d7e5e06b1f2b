#!/usr/bin/env bash
# Sets up a fresh machine under build/, installs the sample printer into it and
# runs the main job with the host program.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
source scripts/ccache.sh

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
# The profile makes two-sided printing the default; envelopes are one-sided.
"$host" set "Sample Printer" Duplex None --devmode "$job"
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
echo "== change a setting as a control does: its constraint action asks and commits"
"$host" change "Sample Printer" StapleInMenu Staple2 --answer ok
echo "== the output bin a job's start would choose"
"$host" outputbin "Sample Printer"
echo "== a custom form of the user's, then offered as a paper size"
"$host" forms "Sample Printer" add Photo 100 150 local
"$host" options "Sample Printer" PaperSize | grep -E 'KVL_|SpecifySize'
echo "== the zoom that fits A4 onto A3"
"$host" zoom "Sample Printer" A4 A3
echo "== characters a job-control text may hold"
"$host" check-text "Sample Printer" PJLInfo CNAM "it's" || echo "(refused, exit $?)"
echo "== the devmode the core driver asks for, and what it holds"
"$host" devmode "Sample Printer" default "$KVPF_MACHINE_ROOT/default.dm"
"$host" show-devmode "Sample Printer" "$KVPF_MACHINE_ROOT/default.dm" | sed -n '1,12p'
echo "== the printing-preferences sheet as the core driver opens it; OK keeps its devmode"
printf 'list\nok\n' > "$KVPF_MACHINE_ROOT/sheet-script.txt"
"$host" sheet "Sample Printer" document --devmode "$KVPF_MACHINE_ROOT/sheet.dm" \
  --script "$KVPF_MACHINE_ROOT/sheet-script.txt" --png "$KVPF_MACHINE_ROOT/sheet" | sed -n '1,16p;/^result/p'
ls "$KVPF_MACHINE_ROOT/sheet"
echo "== pictures of every page of both sheets"
# Each sheet opens at its first tab and then each other tab in turn (page
# #N follows the layout's tab list), picturing each; the pictures of both go
# into one folder, each named by its sheet.
pictures="$KVPF_MACHINE_ROOT/pictures"
rm -rf "$pictures" && mkdir -p "$pictures"
for kind in document device; do
  case "$kind" in document) sheet=DOCPROP ;; device) sheet=DEVPROP ;; esac
  tabs=$("$host" layout "Sample Printer" | sed -n "s/^$sheet: //p" | wc -w)
  script="$KVPF_MACHINE_ROOT/pages-$kind.txt"
  { for ((n = 2; n <= tabs; n++)); do echo "page #$n"; done; echo cancel; } > "$script"
  "$host" sheet "Sample Printer" "$kind" --script "$script" --png "$pictures/$kind" | grep '^page ' || true
  for picture in "$pictures/$kind"/*.png; do mv "$picture" "$pictures/$kind-$(basename "$picture")"; done
  rmdir "$pictures/$kind"
done
echo "The pictures of the document and device sheets' pages are in $pictures:"
ls "$pictures"
echo "== the account values kept for the device"
"$host" portal "Sample Printer"
echo "== a job and its job-control header"
"$host" addjob "Sample Printer" Report.text
"$host" jobheader "Sample Printer" 1 --out "$KVPF_MACHINE_ROOT/header.prn"
tr -d '\r' < "$KVPF_MACHINE_ROOT/header.prn" | cat -v
echo "== the same job's header for a PCL XL device (first lines)"
"$host" jobheader "Sample Printer" 1 --set PDLKind=PCL --out "$KVPF_MACHINE_ROOT/header-pcl.prn"
sed -n '1,8p' "$KVPF_MACHINE_ROOT/header-pcl.prn" | cat -v
echo "== print a letter through the rendering plug-in; Ghostscript runs the job"
# Two pages a sheet, on both sides. Where the job lists its
# supplied resources: at its end the list holds the plug-in's procedure set;
# in the header the plug-in has defined none yet.
for order in atend header; do
  out="$KVPF_MACHINE_ROOT/letter-$order.prn"
  "$host" print "Sample Printer" --set Duplex=DuplexLongEdge --set %PagePerSheet=2 --supplied-res "$order" samples/printer/jobs/letter.ps "$out"
  # The PostScript part: from its first line to the job-control trailer.
  sed -n '/^%!PS/,$p' "$out" | sed '/\x1b%-12345X/,$d' > "$KVPF_MACHINE_ROOT/letter-$order.ps"
  grep -a '^%%DocumentSuppliedResources\|^%%+ procset' "$KVPF_MACHINE_ROOT/letter-$order.ps" | tr -d '\r'
  gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=nullpage samples/printer/gs/resident.ps \
    "$KVPF_MACHINE_ROOT/letter-$order.ps"
  echo "Ghostscript ran the job (resources listed $order) without error"
done
tr -d '\r' < "$KVPF_MACHINE_ROOT/letter-atend.prn" | sed -n '1,12p' | cat -v
