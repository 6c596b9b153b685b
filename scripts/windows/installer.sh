#!/usr/bin/env bash
# Builds the Windows client's installer, drovik_setup.exe, for a version from a deployed folder
# (cmake --install build-windows --prefix build-windows/deploy --component windows), and signs it
# with osslsigncode when a certificate and its key are given.
# Usage: scripts/windows/installer.sh VERSION DEPLOYED-FOLDER OUTPUT [CERTIFICATE.pem KEY.pem]
set -euo pipefail
[ $# -eq 3 ] || [ $# -eq 5 ] || {
    echo "usage: $0 VERSION DEPLOYED-FOLDER OUTPUT [CERTIFICATE.pem KEY.pem]" >&2
    exit 2
}
version="$1" folder="$2" output="$3"
root="$(cd "$(dirname "$0")/../.." && pwd)"
[ -f "$folder/drovik.exe" ] || { echo "installer: no $folder/drovik.exe" >&2; exit 1; }
[[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "installer: $version is not x.y.z" >&2; exit 1; }
folder="$(cd "$folder" && pwd)"
mkdir -p "$(dirname "$output")"
output="$(cd "$(dirname "$output")" && pwd)/$(basename "$output")"
unsigned="$output"
[ $# -eq 5 ] && unsigned="$output.unsigned"
makensis -V2 -INPUTCHARSET UTF8 "-DVERSION=$version" "-DSOURCE=$folder" "-DOUTFILE=$unsigned" \
    "$root/packaging/windows/installer/drovik.nsi"
if [ $# -eq 5 ]; then
    rm -f "$output"
    osslsigncode sign -certs "$4" -key "$5" -n "Drovik OS $version" -h sha256 \
        -in "$unsigned" -out "$output" >/dev/null
    rm -f "$unsigned"
fi
