#!/usr/bin/env bash
# Builds the Windows client and its tests and runs them under Wine, in a Wine prefix made fresh
# for the run: the flow, widget and service tests offscreen, and the end-to-end run of the
# deployed drovik.exe in a private X session against the Linux dev service. The Linux build
# (scripts/build.sh) provides the dev service and the end-to-end driver. Extra arguments go to
# ctest (e.g. -R tst_windows_platform).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
"$root/scripts/setup"
"$root/scripts/build.sh"
"$root/scripts/windows/build.sh"
prefix_dir="$(mktemp -d)"
WINEPREFIX="$("$root/scripts/windows/wine-prefix.sh" "$prefix_dir/wine")"
export WINEPREFIX
trap 'wineserver -k 2>/dev/null || true; rm -rf "$prefix_dir"' EXIT
cd "${DROVIK_WINDOWS_BUILD_DIR:-$root/build-windows}"
# Wine starts each test program slowly; more than four at once on a small machine makes the
# timing of the service tests the machine's rather than the client's.
jobs="$(nproc)"
[ "$jobs" -le 4 ] || jobs=4
ctest --output-on-failure --timeout 600 -j "$jobs" "$@"
