#!/usr/bin/env bash
# The window's transparent native background, with the real client in a real X session. Without a
# compositing manager the X server draws a window's transparent pixels black, so the window takes
# an ordinary 24-bit visual; under one (xcompmgr) it takes a 32-bit visual with alpha, and the
# compositor shows the same screen.
# Usage: native_background.sh PATH/TO/drovik
set -euo pipefail
client="$1"
. "$(dirname "$0")/../support/real_window_test.sh"

# Starts the client; sets window, the depth of its visual, and saves its welcome screen's
# middle as the picture $1. Then ends it.
run_client() {
    "$client" >"$work/client.log" 2>&1 &
    local client_pid=$!
    pids+=("$client_pid")
    window="$(timeout 20 xdotool search --sync --onlyvisible --pid "$client_pid" | head -n1)" ||
        fail "no client window"
    depth="$(xwininfo -id "$window" | awk '/Depth:/ { print $2 }')"
    # The boot screen hands over to the welcome screen within a second or two; the welcome
    # screen then stands still.
    sleep 2
    eval "$(xdotool getwindowgeometry --shell "$window")"
    local crop="640x360+$((X + 320))+$((Y + 180))"
    import -window root -crop "$crop" "$1"
    for _ in $(seq 30); do
        sleep 0.5
        import -window root -crop "$crop" "$work/again.png"
        [ "$(compare -metric AE "$1" "$work/again.png" null: 2>&1 || true)" = 0 ] && break
        cp "$work/again.png" "$1"
    done
    kill "$client_pid"
    wait "$client_pid" || true
}

run_client "$work/plain.png"
[ "$depth" = 24 ] || fail "without a compositing manager the window's depth is $depth, not 24"
[ "$(identify -format %k "$work/plain.png")" -gt 2 ] || fail "the welcome screen is not on screen"

# xcompmgr names the window that holds the compositing manager's selection just before it takes
# the selection.
xcompmgr >"$work/xcompmgr.log" 2>&1 &
pids+=($!)
registered() { xwininfo -root -tree | grep -q '"xcompmgr"'; }
eventually registered || fail "xcompmgr did not start: $(cat "$work/xcompmgr.log")"
sleep 0.5

run_client "$work/composited.png"
[ "$depth" = 32 ] || fail "under a compositing manager the window's depth is $depth, not 32"
difference="$(compare -metric AE "$work/plain.png" "$work/composited.png" null: 2>&1 || true)"
[ "$difference" = 0 ] || fail "the composited welcome screen differs in $difference pixels"
