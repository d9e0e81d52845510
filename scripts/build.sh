#!/usr/bin/env bash
# Configures and builds. Usage: scripts/build.sh [BUILD_DIR] [extra cmake options...]
# PS_BUILD_TARGET=NAME builds that target alone (the demo builds only the program).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/build}"
shift || true
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="${PS_BUILD_TYPE:-Release}" "$@" >/dev/null
cmake --build "$dir" --parallel "$(nproc)" ${PS_BUILD_TARGET:+--target "$PS_BUILD_TARGET"}
