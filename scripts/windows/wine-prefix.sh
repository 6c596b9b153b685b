#!/usr/bin/env bash
# Makes a fresh 64-bit Wine prefix for a test run, headless, and prints its path.
#
#   WINEPREFIX=$(scripts/windows/wine-prefix.sh [DIR])
#
# DIR must be absent or empty (default: a new folder under the temp folder). A fresh prefix takes
# a few seconds and carries no state between runs, so it is not cached.
# Wine has no "Courier": the client's monospace text would fall back to a serif face. The prefix
# gets Nimbus Mono PS (Linux's fontconfig choice for Courier; Cyrillic included), else Liberation
# Mono, copied into its Fonts folder, with "Courier" and "Courier New" mapped to it.
set -euo pipefail

dir=${1:-}
if [ -z "$dir" ]; then
  dir=$(mktemp -d "${TMPDIR:-/tmp}/drovik-wine.XXXXXX")
elif [ -e "$dir" ] && [ -n "$(ls -A "$dir")" ]; then
  echo "wine-prefix: $dir is not empty" >&2
  exit 2
fi
mkdir -p "$dir"
dir=$(cd "$dir" && pwd -P)

export WINEPREFIX=$dir WINEARCH=win64
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}
# no window needs to appear while the prefix is made
unset DISPLAY WAYLAND_DISPLAY

wine wineboot -i >/dev/null 2>&1
wineserver -w

face=
for candidate in "Nimbus Mono PS:/usr/share/fonts/opentype/urw-base35/NimbusMonoPS-" \
                 "Liberation Mono:/usr/share/fonts/truetype/liberation2/LiberationMono-"; do
  files=("${candidate#*:}"*)
  if [ -f "${files[0]}" ]; then
    face=${candidate%%:*}
    cp "${files[@]}" "$dir/drive_c/windows/Fonts/"
    break
  fi
done
if [ -z "$face" ]; then
  echo "wine-prefix: neither fonts-urw-base35 nor fonts-liberation2 is installed" >&2
  exit 1
fi

reg=$dir/drive_c/fonts.reg
printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n"Courier"="%s"\r\n"Courier New"="%s"\r\n' \
  "$face" "$face" >"$reg"
wine regedit /S 'C:\fonts.reg' >/dev/null 2>&1
rm -f "$reg"
wineserver -w

echo "$dir"
