#!/usr/bin/env bash
# Set-up, build, and start the client.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup"
"$root/scripts/build.sh"
exec "${DROVIK_BUILD_DIR:-$root/build}/src/drovik"
