#!/usr/bin/env bash
# Set-up, build, and every test. Extra arguments go to ctest (e.g. -R tst_api_service).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup"
"$root/scripts/build.sh"
cd "${DROVIK_BUILD_DIR:-$root/build}"
ctest --output-on-failure --timeout 600 "$@"
