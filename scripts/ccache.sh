#!/usr/bin/env bash
# Compiler-cache settings shared by demo.sh and test.sh. Sourced from the
# checkout's root. The cache keys on paths relative to the checkout and not on
# the working directory, so another clone of the repository in another folder
# reuses what one build put in the cache.
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
# Sanitizer builds are large; keep room for both trees and a few versions.
ccache --max-size=20G >/dev/null 2>&1 || true
