#!/usr/bin/env bash
# Runs a Windows program (a test, the client) under Wine with the Qt, dependency and MinGW runtime
# DLLs on its path; the exit code is the program's.
#
#   scripts/windows/wine-run.sh [--prefix DIR] program.exe [args...]
#
# DIR (else $DROVIK_WINDOWS_PREFIX, else what toolchain.sh --print-prefix names) is the prefix
# built by scripts/windows/toolchain.sh. WINEPREFIX is used as given; without it, a prefix made
# once under the temp folder is reused, so ~/.wine is never touched.
# Wine passes no QT_* variable of the Unix environment on, so each one is handed over as WINEQT_*,
# which arrives as QT_* (QT_QPA_PLATFORM=offscreen and the like work as on Linux).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

prefix=${DROVIK_WINDOWS_PREFIX:-}
if [ "${1:-}" = --prefix ]; then
  prefix=$2
  shift 2
fi
if [ $# -lt 1 ]; then
  echo "usage: $0 [--prefix DIR] program.exe [args...]" >&2
  exit 2
fi
[ -n "$prefix" ] || prefix=$("$here/toolchain.sh" --print-prefix)

# Z: is Wine's mapping of /.
winpath() { local p; p=$(cd "$1" && pwd -P); printf 'Z:%s' "${p//\//\\}"; }

# A missing DLL makes the program exit 53 without a word under WINEDEBUG=-all: list them all.
dll_dirs=("$prefix/bin")
for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
  f=$(x86_64-w64-mingw32-g++-posix -print-file-name="$dll")
  [ -f "$f" ] || { echo "wine-run: $dll not found (g++-mingw-w64-x86-64-posix missing?)" >&2; exit 2; }
  dll_dirs+=("$(dirname "$f")")
done
winepath_value=
for d in "${dll_dirs[@]}"; do
  w=$(winpath "$d")
  case ";$winepath_value;" in *";$w;"*) ;; *) winepath_value+="${winepath_value:+;}$w" ;; esac
done
export WINEPATH="$winepath_value${WINEPATH:+;$WINEPATH}"

for name in $(compgen -e); do
  [[ $name == QT_* && $name != QT_PLUGIN_PATH ]] || continue
  wine_name=WINE$name
  if [ -z "${!wine_name+set}" ]; then export "$wine_name=${!name}"; fi
done
WINEQT_PLUGIN_PATH=$(winpath "$prefix/plugins")
export WINEQT_PLUGIN_PATH
# QtTest's plain-text log otherwise goes to OutputDebugString, which nobody sees
export WINEQT_FORCE_STDERR_LOGGING=1
export WINEDEBUG=${WINEDEBUG:--all}
# no Mono or Gecko installer dialogs, no menu entries written into the Linux desktop
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}

if [ -z "${WINEPREFIX:-}" ]; then
  WINEPREFIX=${TMPDIR:-/tmp}/drovik-wine-$(id -u)
  export WINEPREFIX
  # tests run in parallel: only the first one makes the prefix
  exec 8>"$WINEPREFIX.lock"
  flock 8
  [ -f "$WINEPREFIX/.ready" ] || {
    rm -rf "$WINEPREFIX"
    "$here/wine-prefix.sh" "$WINEPREFIX" >/dev/null
    touch "$WINEPREFIX/.ready"
  }
  flock -u 8
  exec 8>&-
fi

# On Windows the offscreen platform reads font files from QT_QPA_FONTDIR instead of asking the
# system, and finds none by default: give it the prefix's Fonts folder, where wine-prefix.sh puts
# the face "Courier" maps to.
if [ -z "${WINEQT_QPA_FONTDIR:-}" ] && [ -d "$WINEPREFIX/drive_c/windows/Fonts" ]; then
  WINEQT_QPA_FONTDIR=$(winpath "$WINEPREFIX/drive_c/windows/Fonts")
  export WINEQT_QPA_FONTDIR
fi

rc=0
wine "$@" || rc=$?
if [ "$rc" -eq 53 ] && [ "$WINEDEBUG" = -all ]; then
  echo "wine-run: exit 53 is how Wine reports a DLL it could not load; WINEDEBUG=+loaddll shows which" >&2
fi
exit "$rc"
