#!/usr/bin/env bash
# Writes an installer in each form the installer check judges into OUT-FOLDER, signed with the
# authorities make_signers.sh made in SIGNERS-FOLDER:
#   signed.exe      by the pinned publisher          other.exe     by another publisher, same root
#   stranger.exe    under a root nobody trusts        selfsigned.exe by a self-signed certificate
#   unsigned.exe    as given                          tampered.exe  signed.exe with a code byte changed
# Usage: sign_forms.sh INSTALLER SIGNERS-FOLDER OUT-FOLDER
set -euo pipefail
installer="$(realpath "$1")" signers="$(realpath "$2")"
mkdir -p "$3"
cd "$3"
sign() { # signer output
    rm -f "$2"
    osslsigncode sign -certs "$signers/$1.pem" -key "$signers/$1.key" -h sha256 \
        -in "$installer" -out "$2" >/dev/null
}
cp "$installer" unsigned.exe
sign publisher signed.exe
sign other other.exe
sign stranger stranger.exe
[ -f "$signers/self.pem" ] ||
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Self Signed" \
        -addext extendedKeyUsage=codeSigning -keyout "$signers/self.key" \
        -out "$signers/self.pem" 2>/dev/null
sign self selfsigned.exe
# 0x410 lies in the code section, which the signature's hash covers.
cp signed.exe tampered.exe
printf "$(printf '\\%03o' $(( $(od -An -tu1 -j$((0x410)) -N1 signed.exe) ^ 1 )))" |
    dd of=tampered.exe bs=1 seek=$((0x410)) conv=notrunc status=none
