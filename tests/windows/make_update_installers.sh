#!/usr/bin/env bash
# Lays out the client folders of two versions that pin the build tree's throw-away publisher, and
# makes their installers: drovik_setup-1.0.0.exe (unsigned: it is installed by hand with /S) and
# every signed form of the 1.0.1 installer in forms/ (sign_forms.sh). Each folder is the Windows
# deploy (cmake --install --component windows) with that version's executable as drovik.exe.
# Usage: make_update_installers.sh BUILD-TREE CLIENT-1.0.0 CLIENT-1.0.1 SIGNERS-FOLDER OUT-FOLDER
set -euo pipefail
build="$1" signers="$4" out="$5"
here="$(cd "$(dirname "$0")" && pwd)"
declare -A client=([1.0.0]="$2" [1.0.1]="$3")
mkdir -p "$out"
for version in 1.0.0 1.0.1; do
    rm -rf "$out/$version"
    cmake --install "$build" --prefix "$out/$version" --component windows >/dev/null
    cp "${client[$version]}" "$out/$version/drovik.exe"
    "$here/../../scripts/windows/installer.sh" "$version" "$out/$version" \
        "$out/drovik_setup-$version.exe"
done
"$here/sign_forms.sh" "$out/drovik_setup-1.0.1.exe" "$signers" "$out/forms"
cp "$signers/trusted-ca.pem" "$out/trusted-ca.pem"
