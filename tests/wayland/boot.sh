#!/usr/bin/env bash
# The real client in a headless weston: it starts as a native Wayland client (xdg_wm_base, an
# xdg_toplevel), draws its boot screen into a buffer of exactly the window's 1280x720 (no frame
# drawn around it) that it attaches and commits to the toplevel's surface, and ends at once and
# normally (exit code 0) on the SIGTERM a session sends at log-out, and not before.
# Usage: boot.sh PATH/TO/drovik
set -euo pipefail
client="$1"
here="$(dirname "$0")"
. "$here/../support/script_test.sh"
. "$here/wayland_session.sh"
start_headless_weston

start_client "$work/client.log" "$client"
expect_native_toplevel
within_30s full_size_shown || fail "no 1280x720 buffer attached to the window and committed"
no_protocol_error || fail "protocol error: $(grep 'wl_display@1\.error' "$work/client.log")"

kill -TERM "$client_pid"
wait_exit 20
[ "$status" -eq 0 ] || fail "the client ended with $status on SIGTERM; what it said last:
$(grep -vE '^\[ *[0-9.]+\]' "$work/client.log" | tail -n 30)"
echo "PASS"
