#!/usr/bin/env bash
# The end-to-end driver (tests/e2e) against the Windows client under Wine: registration with the
# QR code, log-out, log-in with a one-time code, and a restart that logs in with the token kept
# in Wine's Credential Manager, in a private X session with a fresh Wine prefix. The dev service
# and the driver are the Linux build's.
# Usage: run_wine_e2e.sh DRIVER DEPLOY-FOLDER DEVSERVICE WINE-PREFIX-SCRIPT
set -euo pipefail
. "$(dirname "$0")/../support/private_network.sh"
enter_private_network "$@"
driver="$1" folder="$2" devservice="$3" make_prefix="$4"
here="$(cd "$(dirname "$0")" && pwd)"
[ -x "$driver" ] || { echo "FAIL: no $driver: build the Linux tree first (scripts/build.sh)"; exit 1; }
[ -f "$folder/drovik.exe" ] || { echo "FAIL: no $folder/drovik.exe: run scripts/windows/build.sh"; exit 1; }
. "$here/../support/script_test.sh"
. "$here/../support/x_session.sh"
start_x_session "$work"
WINEPREFIX="$("$make_prefix" "$work/wine")" || fail "no Wine prefix in $work/wine"
export WINEPREFIX
# The prefix's own processes end with the test.
trap 'wineserver -k 2>/dev/null || true; end_script_test' EXIT
printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$here/wine_client.sh" "$folder" >"$work/client"
chmod +x "$work/client"
export E2E_CLIENT="$work/client" E2E_DEVSERVICE="$devservice" E2E_WORK="$work"
export DBUS_SESSION_BUS_ADDRESS=disabled:
"$driver"
