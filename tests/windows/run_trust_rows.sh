#!/usr/bin/env bash
# Signs the stub installer in each form tst_installer_trust judges, with throw-away authorities
# made now, and runs that test under Wine on them.
# Usage: run_trust_rows.sh TEST-PROGRAM STUB-INSTALLER WINE-RUN
set -euo pipefail
test_program="$1" stub="$2" wine_run="$3"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$here/make_signers.sh" "$work"
cd "$work"
openssl x509 -in trusted-ca.pem -outform DER -out trusted-ca.der
sign() { osslsigncode sign -certs "$1.pem" -key "$1.key" -h sha256 -in "$stub" -out "$2" >/dev/null; }
cp "$stub" unsigned.exe
sign publisher signed.exe
sign other other.exe
sign stranger stranger.exe
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Self Signed" \
    -addext extendedKeyUsage=codeSigning -keyout self.key -out self.pem 2>/dev/null
sign self selfsigned.exe
# 0x410 lies in the code section, which the signature's hash covers.
cp signed.exe tampered.exe
printf "$(printf '\\%03o' $(( $(od -An -tu1 -j$((0x410)) -N1 signed.exe) ^ 1 )))" |
    dd of=tampered.exe bs=1 seek=$((0x410)) conv=notrunc status=none
DROVIK_TRUST_ROWS="Z:${work//\//\\}" "$wine_run" "$test_program"
