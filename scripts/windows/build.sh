#!/usr/bin/env bash
# Cross-builds the Windows client and its tests into build-windows/ (or $DROVIK_WINDOWS_BUILD_DIR)
# and lays out the client's folder in build-windows/deploy: drovik.exe with every DLL and plugin
# it loads. The toolchain (Qt and the other libraries, from Debian's sources) is built once and
# cached by scripts/windows/toolchain.sh. Extra arguments go to CMake; DROVIK_WERROR=ON turns
# warnings into errors (CI sets it).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${DROVIK_WINDOWS_BUILD_DIR:-$root/build-windows}"
prefix="$("$root/scripts/windows/toolchain.sh" | tail -n1)"
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64.cmake" \
    -DDROVIK_WINDOWS_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release \
    -DDROVIK_WERROR="${DROVIK_WERROR:-OFF}" \
    -DDROVIK_LINUX_BUILD_DIR="${DROVIK_BUILD_DIR:-$root/build}" "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
rm -rf "$build/deploy"
cmake --install "$build" --prefix "$build/deploy" --component windows >/dev/null
echo "windows: $build/deploy/drovik.exe"
