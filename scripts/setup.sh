#!/usr/bin/env bash
# Installs the build and test tools this project needs, only those missing.
# Sourced by demo.sh and test.sh.
set -euo pipefail

kvpf_packages=(cmake ninja-build g++ clang libclang-rt-14-dev libgtest-dev libgmock-dev
               libsqlite3-dev libpng-dev libxml2-dev libbenchmark-dev ccache python3
               libfreetype-dev fonts-dejavu-core libxxhash-dev)
# The resource compiler that turns resource scripts into ".res" files.
kvpf_packages+=(llvm-14)
# The linker of clang's test programs.
kvpf_packages+=(lld)
# The PostScript interpreter that checks the jobs drvhost print makes.
kvpf_packages+=(ghostscript)
# The authenticated encryption behind the data-protection stand-in.
kvpf_packages+=(libsodium-dev)
# The command-line parser of drvhost (header-only).
kvpf_packages+=(libcli11-dev)

kvpf_install_missing() {
  local missing=()
  for p in "${kvpf_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
  fi
}
kvpf_install_missing

# The decimal-comma tests run under German and French locales; each is
# generated once, only when the machine lacks it.
kvpf_ensure_locales() {
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  local lang
  for lang in de_DE fr_FR; do
    locale -a 2>/dev/null | grep -qix "${lang}\.utf-\?8" && continue
    if ! dpkg-query -W -f='${Status}' locales 2>/dev/null | grep -q "install ok installed"; then
      echo "installing: locales"
      $sudo apt-get update -qq
      DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq locales >/dev/null
    fi
    echo "generating the locale $lang.UTF-8"
    $sudo localedef -i "$lang" -c -f UTF-8 "$lang.UTF-8" >/dev/null 2>&1 || true
    locale -a 2>/dev/null | grep -qix "${lang}\.utf-\?8" || echo "warning: the locale $lang.UTF-8 could not be generated" >&2
  done
}
kvpf_ensure_locales
