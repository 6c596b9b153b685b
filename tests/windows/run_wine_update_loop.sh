#!/usr/bin/env bash
# The self-update for real, under Wine in a private X session with a fresh prefix: the
# publisher's root is trusted in the prefix, the 1.0.0 client is installed with its installer's
# /S, an operator registers and the client keeps the token (the end-to-end driver), then the
# update driver has the Linux dev service name 1.0.1 and serve each forged installer, which must
# leave 1.0.0 in place, and last the signed one, which must replace it. The pictures and printed
# lines of the update go to $UPDATE_SHOTS when it names a folder.
# Usage: run_wine_update_loop.sh E2E-DRIVER UPDATE-DRIVER UPDATE-LOOP-FOLDER ADD-TRUSTED-ROOT
#                                DEVSERVICE WINE-PREFIX-SCRIPT
set -euo pipefail
. "$(dirname "$0")/../support/private_network.sh"
enter_private_network "$@"
e2e_driver="$1" update_driver="$2" loop="$3" add_trusted_root="$4" devservice="$5" make_prefix="$6"
here="$(cd "$(dirname "$0")" && pwd)"
for program in "$e2e_driver" "$update_driver"; do
    [ -x "$program" ] || { echo "FAIL: no $program: build the Linux tree first (scripts/build.sh)"; exit 1; }
done
[ -f "$loop/forms/signed.exe" ] || { echo "FAIL: no $loop: build target drovik-update-installers"; exit 1; }
openssl x509 -checkend 0 -noout -in "$loop/trusted-ca.pem" >/dev/null ||
    { echo "FAIL: the build tree's throw-away authorities expired: remove tests/windows/update-signers and configure again"; exit 1; }
. "$here/../support/script_test.sh"
. "$here/../support/x_session.sh"
start_x_session "$work"
WINEPREFIX="$("$make_prefix" "$work/wine")" || fail "no Wine prefix in $work/wine"
export WINEPREFIX WINEDEBUG=-all
trap 'wineserver -k 2>/dev/null || true; end_script_test' EXIT

# The publisher's root is trusted on this machine as an administrator would have it trusted.
wine "$add_trusted_root" "$(winepath -w "$loop/trusted-ca.pem")"
wine "$loop/drovik_setup-1.0.0.exe" /S
wineserver -w
installed=("$WINEPREFIX"/drive_c/users/*/AppData/Local/Programs/"Drovik OS")
[ -f "${installed[0]}/drovik.exe" ] || { echo "FAIL: /S installed no drovik.exe"; exit 1; }
printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$here/wine_client.sh" "${installed[0]}" >"$work/client"
chmod +x "$work/client"
export E2E_CLIENT="$work/client" E2E_DEVSERVICE="$devservice" E2E_WORK="$work"
export DBUS_SESSION_BUS_ADDRESS=disabled:
# Up to a stored token: the registration ends in the console with the token kept. The boot's own
# order is wine_e2e_register_login_restart's to check.
"$e2e_driver" registersThroughTheFormAndTheQrCode

# A line of 60 Mbit/s from here on: the installer's download takes about a second, as over a real
# line, so that its amber bar and rising per cent stay on the screen long enough to be seen.
tc qdisc add dev lo root tbf rate 60mbit burst 256kb latency 50ms
export UPDATE_LOOP="$loop" UPDATE_INSTALLED="${installed[0]}/drovik.exe"
UPDATE_TEMP="$(winepath -u "$(wine cmd /c echo %TEMP% | tr -d '\r')")"
export UPDATE_TEMP E2E_SHOTS="${UPDATE_SHOTS:-$work/shots}"
"$update_driver"
