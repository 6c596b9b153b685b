#!/usr/bin/env bash
# The Windows client as an operator starts it: drovik.exe from its deployed folder under Wine,
# with nothing on WINEPATH, so a DLL missing from the folder fails the run. The process stays
# this one (exec), so its windows carry this pid. WINEPREFIX comes from the caller.
# Usage: wine_client.sh DEPLOY-FOLDER [ARGUMENTS...]
set -euo pipefail
folder="$1"; shift
: "${WINEPREFIX:?WINEPREFIX must name the Wine prefix to run in}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset WINEPATH
exec wine "$folder/drovik.exe" "$@"
