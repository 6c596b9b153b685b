#!/usr/bin/env bash
# The Windows download: cross-builds the client's folder (scripts/windows/build.sh) and packs it
# into an installer, then appends the installer's and the folder's sizes to SAMPLES as
# "installer_kb" and "installed_kb". The project's own installer is used once it has one
# (scripts/windows/installer.sh); until then bench/windows/stand_in_installer.nsi packs the same
# folder with the same compression, and "installer_stand_in" says so.
# Usage: bench/windows_sizes.sh SAMPLES   (the toolchain script installs makensis and MinGW)
set -euo pipefail
samples="$1"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${DROVIK_WINDOWS_BUILD_DIR:-$root/build-windows}"
"$root/scripts/windows/build.sh" >&2
folder="$build/deploy"
installer="$(mktemp --suffix=.exe)"
trap 'rm -f "$installer"' EXIT
if [ -f "$root/scripts/windows/installer.sh" ]; then
    bash "$root/scripts/windows/installer.sh" 0.0.0 "$folder" "$installer" >&2
else
    makensis -V2 "-DSOURCE=$folder" "-DOUTFILE=$installer" \
        "$root/bench/windows/stand_in_installer.nsi" >&2
    echo "installer_stand_in drovik 1 1" >>"$samples"
fi
echo "installer_kb drovik 1 $(($(stat -c %s "$installer") / 1024))" >>"$samples"
echo "installed_kb drovik 1 $(($(du -sb "$folder" | cut -f1) / 1024))" >>"$samples"
