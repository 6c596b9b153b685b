#!/usr/bin/env bash
# The real window in a headless weston, pressed from inside its own process (see
# window_driver.cpp): a native Wayland client that asks the compositor to maximise (by a double
# click on the title bar and by the maximise button), to restore, and to minimise, and whose close
# button ends it with exit code 0. The headless backend has no seat, so a press has no serial and
# Qt asks for no move or resize: move_resize.sh shows those.
# Usage: window_states.sh PATH/TO/wayland_window_driver
set -euo pipefail
driver="$1"
here="$(dirname "$0")"
. "$here/../support/script_test.sh"
. "$here/wayland_session.sh"
start_headless_weston

start_client "$work/protocol.log" "$driver" "$work/protocol.log"
expect_native_toplevel
wait_exit 100
[ "$status" -eq 0 ] || fail "the driver ended with $status; its log ends:
$(tail -n 15 "$work/protocol.log")"
no_protocol_error || fail "protocol error: $(grep 'wl_display@1\.error' "$work/protocol.log")"

# The state requests on the toplevel, in the order of the presses.
requests="$(sed -nE "s/.*-> $(toplevel)\.(set_maximized|unset_maximized|set_minimized)\(\).*/\1/p" \
    "$work/protocol.log" | tr '\n' ' ')"
expected="set_maximized unset_maximized set_maximized unset_maximized set_minimized "
[ "$requests" = "$expected" ] || fail "state requests: '$requests' instead of '$expected'"
echo "PASS"
