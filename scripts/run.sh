#!/usr/bin/env bash
# Set-up, build, then the client against the bundled dev service on 127.0.0.1:47800 (the default
# service address). The service runs in the background and stops when the client exits; its data
# stays in ~/.local/share/drovik-devservice, so a registration survives the next run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${DROVIK_BUILD_DIR:-$root/build}"
"$root/scripts/setup"
"$root/scripts/build.sh"

"$build/tools/devservice/drovik-devservice" "$@" &
service=$!
trap 'kill "$service" 2>/dev/null; wait "$service" 2>/dev/null || true' EXIT
sleep 0.3
if ! kill -0 "$service" 2>/dev/null; then
    echo "run.sh: the dev service did not start (is port 47800 taken?)" >&2
    exit 1
fi
"$build/src/drovik"
