#!/usr/bin/env bash
# Configures and builds into build/ (or $DROVIK_BUILD_DIR). Extra arguments go to CMake;
# DROVIK_WERROR=ON in the environment turns warnings into errors (CI sets it).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${DROVIK_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE="${DROVIK_BUILD_TYPE:-RelWithDebInfo}" \
    -DDROVIK_WERROR="${DROVIK_WERROR:-OFF}" "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
