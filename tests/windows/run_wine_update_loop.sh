#!/usr/bin/env bash
# The self-update for real, under Wine in a private X session with a fresh prefix: the 1.0.0
# client is installed with its installer's /S, an operator registers and the client keeps the
# token (the end-to-end driver), then the update driver has the Linux dev service name 1.0.1 and
# serve each forged installer, which must leave 1.0.0 in place, and last the signed one, which
# must replace it.
# Usage: run_wine_update_loop.sh E2E-DRIVER UPDATE-DRIVER UPDATE-LOOP-FOLDER DEVSERVICE WINE-PREFIX-SCRIPT
set -euo pipefail
. "$(dirname "$0")/../support/private_network.sh"
enter_private_network "$@"
e2e_driver="$1" update_driver="$2" loop="$3" devservice="$4" make_prefix="$5"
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
WINEPREFIX="$("$make_prefix" "$work/wine")"
export WINEPREFIX WINEDEBUG=-all
trap 'wineserver -k 2>/dev/null || true; end_script_test' EXIT

# The throw-away root joins the trusted roots as Windows keeps them in the registry: a key named
# by the certificate's SHA-1 whose Blob is the certificate as a serialized store element; the
# user's and the machine's, as Wine's chain engine reads the machine's.
/usr/bin/python3 - "$loop/trusted-ca.pem" "$work/root.reg" <<'PY'
import hashlib, ssl, struct, sys
der = ssl.PEM_cert_to_DER_cert(open(sys.argv[1]).read())
blob = ",".join("%02x" % b for b in struct.pack("<III", 32, 1, len(der)) + der)
with open(sys.argv[2], "w", newline="") as reg:
    reg.write("REGEDIT4\r\n")
    for hive in ("HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"):
        reg.write("\r\n[%s\\Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\%s]\r\n"
                  % (hive, hashlib.sha1(der).hexdigest().upper()))
        reg.write('"Blob"=hex:%s\r\n' % blob)
PY
wine regedit /S "$(winepath -w "$work/root.reg")" >/dev/null 2>&1
wine "$loop/drovik_setup-1.0.0.exe" /S
wineserver -w
installed=("$WINEPREFIX"/drive_c/users/*/AppData/Local/Programs/"Drovik OS")
[ -f "${installed[0]}/drovik.exe" ] || { echo "FAIL: /S installed no drovik.exe"; exit 1; }
printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$here/wine_client.sh" "${installed[0]}" >"$work/client"
chmod +x "$work/client"
export E2E_CLIENT="$work/client" E2E_DEVSERVICE="$devservice" E2E_WORK="$work"
export DBUS_SESSION_BUS_ADDRESS=disabled:
"$e2e_driver"

export UPDATE_LOOP="$loop" UPDATE_INSTALLED="${installed[0]}/drovik.exe"
export UPDATE_TEMP="$(dirname "$(dirname "${installed[0]}")")/Temp"
export E2E_SHOTS="${UPDATE_SHOTS:-/tmp/update-loop-shots}"
"$update_driver"
