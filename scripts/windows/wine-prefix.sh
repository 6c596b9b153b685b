#!/usr/bin/env bash
# Makes a fresh 64-bit Wine prefix for a test run, headless, and prints its path.
#
#   WINEPREFIX=$(scripts/windows/wine-prefix.sh [DIR])
#
# DIR must be absent or empty (default: a new folder under the temp folder). A fresh prefix takes
# a few seconds and carries no state between runs, so it is not cached.
# Wine has neither "Courier" nor "Courier New": the client's monospace text would fall back to a
# serif face. The prefix gets a "Courier New" made from Liberation Mono (same metrics).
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

# Wine's own output is kept out of the way, and shown when a step fails.
quietly() {
  local log status=0
  log=$(mktemp)
  "$@" >"$log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    echo "wine-prefix: \"$*\" failed with status $status:" >&2
    tail -n 20 "$log" >&2
  fi
  rm -f "$log"
  return "$status"
}

quietly wine wineboot -i
quietly wineserver -w

# Windows ships "Courier New"; Liberation Mono has its metrics and Cyrillic. Its files are put
# in the prefix under that family name, so that every font engine finds them (the FreeType
# engine the client uses reads the files and ignores Wine's name replacements), and "Courier"
# is replaced by it as Windows' own bitmap "Courier" would be skipped.
liberation=/usr/share/fonts/truetype/liberation2
[ -f "$liberation/LiberationMono-Regular.ttf" ] ||
  { echo "wine-prefix: fonts-liberation2 is not installed" >&2; exit 1; }
# Debian's interpreter, which has fontTools (python3-fonttools), whatever python3 comes first on PATH.
/usr/bin/python3 - "$liberation" "$dir/drive_c/windows/Fonts" <<'PY'
import sys
from fontTools.ttLib import TTFont

source, target = sys.argv[1:]
for style, file in (("Regular", "cour"), ("Bold", "courbd"), ("Italic", "couri"),
                    ("Bold Italic", "courbi")):
    font = TTFont(f"{source}/LiberationMono-{style.replace(' ', '')}.ttf")
    names = font["name"]
    for name_id in (1, 2, 4, 6, 16, 17):
        names.removeNames(nameID=name_id)
    for platform, encoding, language in ((3, 1, 0x409), (1, 0, 0)):
        names.setName("Courier New", 1, platform, encoding, language)
        names.setName(style, 2, platform, encoding, language)
        names.setName(f"Courier New {style}".replace(" Regular", ""), 4, platform, encoding,
                      language)
        names.setName("CourierNewPS" + style.replace(" ", "") + "MT", 6, platform, encoding,
                      language)
    font.save(f"{target}/{file}.ttf")
PY

reg=$dir/drive_c/fonts.reg
# Qt's FreeType engine finds a family's files through Windows' list of installed fonts.
{
  printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
  printf '"Courier"="Courier New"\r\n\r\n'
  printf '[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts]\r\n'
  printf '"Courier New (TrueType)"="cour.ttf"\r\n"Courier New Bold (TrueType)"="courbd.ttf"\r\n'
  printf '"Courier New Italic (TrueType)"="couri.ttf"\r\n'
  printf '"Courier New Bold Italic (TrueType)"="courbi.ttf"\r\n'
} >"$reg"
quietly wine regedit /S 'C:\fonts.reg'
rm -f "$reg"
quietly wineserver -w

echo "$dir"
