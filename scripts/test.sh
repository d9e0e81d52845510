#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test with CTest inside a private
# network namespace. Needs root. Usage: scripts/test.sh [--sanitize]
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
  echo "scripts/test.sh needs root (sudo scripts/test.sh): its tests make network and mount namespaces, mount file systems of their own and start the program as a second user." >&2
  exit 1
fi
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
dir="$root/build"
opts=()
if [ "${1:-}" = "--sanitize" ]; then
  dir="$root/build-sanitize"
  opts=(-DPS_SANITIZE=ON -DPS_BUILD_BENCH=OFF)
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  # The sanitizers split their options at blanks, commas and colons: the path is quoted, so
  # that a checkout path with any of them works (one that holds both kinds of quote does not).
  suppressions="$root/scripts/lsan.supp" quote="'"
  case "$suppressions" in *"'"*) quote='"' ;; esac
  export LSAN_OPTIONS="suppressions=$quote$suppressions$quote"
  PS_BUILD_TYPE=Debug "$root/scripts/build.sh" "$dir" "${opts[@]}"
else
  "$root/scripts/build.sh" "$dir"
fi
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/runtime" "$scratch/config"
chmod 700 "$scratch/runtime"
export XDG_RUNTIME_DIR="$scratch/runtime" XDG_CONFIG_HOME="$scratch/config"
cd "$dir"
"$root/scripts/netns.sh" ctest --output-on-failure --parallel "$(nproc)" --timeout 300
