#!/usr/bin/env bash
# What the desktop reads off the real client's window: its class is the desktop entry's
# StartupWMClass, so that docks and task bars match the window to the entry, and its icon is the
# client's own artwork in every rendition from 16 to 256 px.
# Usage: desktop_identity.sh PATH/TO/drovik
set -euo pipefail
client="$1"
entry="$(dirname "$0")/../../packaging/os.drovik.client.desktop"
. "$(dirname "$0")/../support/real_window_test.sh"

"$client" >"$work/client.log" 2>&1 &
pids+=($!)
window="$(timeout 20 xdotool search --sync --onlyvisible --pid "$!" | head -n1)" ||
    fail "no client window"

wm_class="$(sed -n 's/^StartupWMClass=//p' "$entry")"
[ -n "$wm_class" ] || fail "the desktop entry names no StartupWMClass"
actual="$(xprop -id "$window" WM_CLASS)"
[ "$actual" = "WM_CLASS(STRING) = \"$wm_class\", \"$wm_class\"" ] ||
    fail "window class $actual, the desktop entry says $wm_class"

# xprop reads 1 MB of a property unless told more; the 256 px rendition lies beyond.
xprop -id "$window" -len 16777216 -notype _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' >"$work/icons" ||
    fail "the window has no icon"
printf 'Icon (%s x %s)\n' 16 16 22 22 24 24 32 32 48 48 64 64 128 128 256 256 >"$work/wanted"
diff -u "$work/wanted" "$work/icons" || fail "the window's icon renditions differ"
echo "PASS"
