#!/usr/bin/env bash
# A tour of the main job on a fresh machine: builds quietly (the build's log
# in a file), sets up a new machine under build/, installs the sample
# printer into it and runs each step with the host program, printing one
# line of result a step. Pictures of the sheets, the Basic tab's template
# and a printed page go into one folder, named on the last line.
set -euo pipefail
cd "$(dirname "$0")/.."

mkdir -p build
log="$PWD/build/demo-build.log"
echo "Building the Release tree (the build's log: $log)"
if ! {
  source scripts/setup.sh
  source scripts/ccache.sh
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKVPF_TESTS=OFF -DKVPF_BENCH=OFF
  cmake --build build/release -j "${KVPF_JOBS:-$(nproc)}"
} >"$log" 2>&1; then
  echo "The build failed; its last lines:"
  tail -n 20 "$log"
  exit 1
fi

export KVPF_MACHINE_ROOT="$PWD/build/demo-machine"
rm -rf "$KVPF_MACHINE_ROOT"
mkdir -p "$KVPF_MACHINE_ROOT"
host=build/release/host/drvhost
printer="Sample Printer"
job="$KVPF_MACHINE_ROOT/job.devmode"
pictures="$KVPF_MACHINE_ROOT/pictures"
mkdir -p "$pictures"

# step TITLE: the title of the next step; its result follows on the line.
step() { printf '%-44s ' "$1:"; }

# named [--codes] FEATURE=OPTION...: the settings by the display names the
# description gives them ("Staple: 2 Staples"), joined by commas; with
# --codes each is followed by its keywords in brackets.
named() {
  local codes=0
  if [[ "${1:-}" == --codes ]]; then codes=1; shift; fi
  awk -v codes="$codes" -v settings="$*" '
    BEGIN { n = split(settings, wanted, " ") }
    /^[^ ]/ { feature = $1; title = $0; sub(/^[^"]*"/, "", title); sub(/".*/, "", title); names[feature] = title }
    /^ / && feature != "" {
      line = $0; sub(/^ *\*? */, "", line); key = line; sub(/ .*/, "", key)
      shown = line; sub(/^[^ ]* */, "", shown); options[feature "=" key] = shown
    }
    END {
      for (i = 1; i <= n; i++) {
        split(wanted[i], part, "="); f = part[1]
        text = (f in names ? names[f] : f) ": " (wanted[i] in options ? options[wanted[i]] : part[2])
        if (codes) text = text " [" wanted[i] "]"
        printf "%s%s", (i > 1 ? ", " : ""), text
      }
      print ""
    }' "$KVPF_MACHINE_ROOT/describe.txt"
}

step "Install the sample printer"
"$host" install build/release/samples/printer "$printer" | sed 's/ (.*//'
step "The machine's printers"
"$host" list | sed -n '2p' | tr -s ' '

# The install compiled the description into its cache file: without it the
# next run reads the text files (and writes the cache again), the run after
# that loads the cache.
echo "Describe the printer, first from the description's text files, then from its compiled cache:"
cache=$("$host" describe "$printer" | sed -n 's/^Description: loaded from the cache file \(.*\) in [0-9.]* ms$/\1/p')
if [[ "$cache" == C:\\* ]]; then
  cache_file="$KVPF_MACHINE_ROOT/drive_c/$(printf '%s' "${cache#C:\\}" | tr '\\' '/')"
  rm -f "$cache_file"
fi
"$host" describe "$printer" > "$KVPF_MACHINE_ROOT/describe.txt"
sed -n 's/^/  /;2p' "$KVPF_MACHINE_ROOT/describe.txt"
"$host" describe "$printer" | sed -n 's/^/  /;2,4p'
# A few features with their options, the default marked.
for feature in Duplex StapleInMenu; do
  awk -v f="$feature" '$1 == f { shown = 1 } shown && /^$/ { exit } shown { print "  " $0 }' "$KVPF_MACHINE_ROOT/describe.txt"
done
# One command that works as typed, wherever it is typed.
echo "  (the whole listing: KVPF_MACHINE_ROOT=$(printf %q "$KVPF_MACHINE_ROOT") $(printf %q "$PWD/$host") describe \"$printer\")"

step "Options of Duplex (the current one first)"
offered=$("$host" options "$printer" Duplex | sed -n 's/^  Duplex "[^"]*" (list): //p')
current=${offered%%  *}
others=$(printf '%s\n' "$offered" | sed 's/.*\[//; s/\]$//')
echo "$(named "Duplex=$current" | sed 's/^[^:]*: //'), of: $(for o in $others; do named "Duplex=$o" | sed 's/^[^:]*: //'; done | paste -sd '|' | sed 's/|/ | /g')"
step "Set one-sided printing in a job's devmode"
named --codes $("$host" set "$printer" Duplex None --devmode "$job" | sed -n 's/^set //p')
step "Set envelope paper in it"
named --codes $("$host" set "$printer" PaperSize EnvDL --devmode "$job" | sed -n '1s/^set //p')
# Envelopes cannot be printed on both sides: the constraints refuse this one.
step "Ask for two sides on the envelope"
"$host" set "$printer" Duplex DuplexLongEdge --devmode "$job" 2>&1 |
  sed -n 's/^drvhost set: the constraints refuse [^:]*: code \([0-9]*\), message \([^ ]*\) "\([^"]*\)".*/refused: \3 [code \1, \2]/p' || true
step "Check two staples against the constraints"
echo "resolved by $(named $("$host" check "$printer" StapleInMenu Staple2 | sed -n 's/^resolution: //p'))"
step "A per-user value, kept across runs"
"$host" set-value "$printer" SecurePrintUserID alice --kind 2 >/dev/null
"$host" values "$printer" --kind 2 | sed -n 's/^ *SecurePrintUserID: .*value \("[^"]*"\).*/SecurePrintUserID is \1 in the next run/p'
step "The Basic tab's template, laid out"
"$host" dialog samples/printer/res.rc 101 "$pictures/template-Basic.png" | sed -n '1s/^\(Dialog 101 "Basic": [^,]*\).*/\1, drawn to template-Basic.png/p'
step "Change staples as the sheet's control does"
echo "committed $(named $("$host" change "$printer" StapleInMenu Staple2 --answer ok | sed -n 's/^committed //p'))"
step "The output bin a job's start would choose"
bin=$("$host" outputbin "$printer" | tail -n 1)
case "$bin" in
  "unchanged ("*) echo "unchanged ($(named "$(printf '%s' "$bin" | sed 's/^unchanged (//; s/)$//')"))" ;;
  *) echo "$bin" ;;
esac
step "A custom form of the user's"
"$host" forms "$printer" add Photo 100 150 local | sed 's/^Added the local form /added /'
step "Offered as a paper size"
"$host" options "$printer" PaperSize | sed -n 's/^    \(KVL_[0-9]*\) \(.*\)/\2 [\1]/p'
step "The zoom that fits A4 onto A3"
"$host" zoom "$printer" A4 A3
step "Characters a job-control text may hold"
"$host" check-text "$printer" PJLInfo CNAM "it's" || true
step "The devmode the core driver asks for"
"$host" devmode "$printer" default "$KVPF_MACHINE_ROOT/default.dm" >/dev/null
"$host" show-devmode "$printer" "$KVPF_MACHINE_ROOT/default.dm" | sed -n 's/^size *= *\([0-9]*\)/a private block of \1 bytes/p'

step "The preferences sheet, OK keeps its devmode"
printf 'ok\n' > "$KVPF_MACHINE_ROOT/sheet-script.txt"
"$host" sheet "$printer" document --devmode "$KVPF_MACHINE_ROOT/sheet.dm" \
  --script "$KVPF_MACHINE_ROOT/sheet-script.txt" | sed -n 's/^result //p' | sed "s|$| (written to sheet.dm)|"
step "Pictures of every page of both sheets"
# Each sheet opens at its first tab and then each other tab in turn (page
# #N follows the layout's tab list), picturing each, each named by its sheet.
for kind in document device; do
  case "$kind" in document) sheet=DOCPROP ;; device) sheet=DEVPROP ;; esac
  tabs=$("$host" layout "$printer" | sed -n "s/^$sheet: //p" | wc -w)
  script="$KVPF_MACHINE_ROOT/pages-$kind.txt"
  { for ((n = 2; n <= tabs; n++)); do echo "page #$n"; done; echo cancel; } > "$script"
  "$host" sheet "$printer" "$kind" --script "$script" --png "$pictures/$kind" >/dev/null
  for picture in "$pictures/$kind"/*.png; do mv "$picture" "$pictures/$kind-$(basename "$picture")"; done
  rmdir "$pictures/$kind"
done
echo "$(ls "$pictures"/document-*.png | wc -l) document and $(ls "$pictures"/device-*.png | wc -l) device pages"

step "The account values kept for the device"
"$host" portal "$printer" | sed -n '1s/^\(OEMJobAccountMode\) *\([0-9]*\) (\(.*\))$/account mode: \3 [\1 \2]/p'
step "A job and its job-control header"
"$host" addjob "$printer" Report.text >/dev/null
bytes=$("$host" jobheader "$printer" 1 --out "$KVPF_MACHINE_ROOT/header.prn" | sed -n 's/.*(\([0-9]*\) bytes).*/\1/p')
echo "$bytes bytes, $(tr -d '\r' < "$KVPF_MACHINE_ROOT/header.prn" | grep -c '^@PJL') @PJL lines, in header.prn"

# Two pages a sheet, on both sides. Where the job lists its supplied
# resources: at its end the list holds the plug-in's procedure set; in the
# header the plug-in has defined none yet.
for order in atend header; do
  step "Print the letter, resources listed $order"
  out="$KVPF_MACHINE_ROOT/letter-$order.prn"
  "$host" print "$printer" --set Duplex=DuplexLongEdge --set %PagePerSheet=2 --supplied-res "$order" \
    samples/printer/jobs/letter.ps "$out" > "$KVPF_MACHINE_ROOT/print-$order.txt"
  # The PostScript part: from its first line to the job-control trailer.
  sed -n '/^%!PS/,$p' "$out" | sed '/\x1b%-12345X/,$d' > "$KVPF_MACHINE_ROOT/letter-$order.ps"
  gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=nullpage samples/printer/gs/resident.ps "$KVPF_MACHINE_ROOT/letter-$order.ps"
  echo "Ghostscript ran the job without error"
done
step "The printed letter's first sheet"
gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=png16m -r60 -dFirstPage=1 -dLastPage=1 \
  -sOutputFile="$pictures/printed-letter.png" samples/printer/gs/resident.ps "$KVPF_MACHINE_ROOT/letter-atend.ps"
echo "rendered to printed-letter.png: 2 pages a sheet, one above the other, each turned a quarter turn"

echo "The pictures of the sheets, the template and the printed letter are in $pictures"
