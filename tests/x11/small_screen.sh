#!/usr/bin/env bash
# On a screen smaller than the usual 1280x720 window (1024x600), the real client opens at the
# screen's size, on the screen, and its close button, at the window's top-right corner, ends it
# with exit code 0.
# Usage: small_screen.sh PATH/TO/drovik
set -euo pipefail
client="$1"
x_screen=1024x600
. "$(dirname "$0")/../support/real_window_test.sh"

"$client" >"$work/client.log" 2>&1 &
client_pid=$!
pids+=("$client_pid")
window="$(timeout 20 xdotool search --sync --onlyvisible --pid "$client_pid" | head -n1)" ||
    fail "no client window"
placed() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    [ "$X" -eq 0 ] && [ "$Y" -eq 0 ] && [ "$WIDTH" -eq 1024 ] && [ "$HEIGHT" -eq 600 ]
}
eventually placed || fail "opened at ${WIDTH}x$HEIGHT+$X+$Y on a 1024x600 screen"

sleep 1 # the boot screen's title bar is drawn
xdotool mousemove 1000 15 click 1
timeout 10 tail --pid="$client_pid" -f /dev/null || fail "the close button did not end the client"
status=0
wait "$client_pid" || status=$?
[ "$status" -eq 0 ] || fail "the client ended with $status"
echo "PASS"
