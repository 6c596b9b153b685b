# Sourced by the scripts that drive the real client: a work folder removed on exit with every
# process started into `pids`, fail(), eventually(), not(), and a private X session (see
# x_session.sh) with the client on X11 and no session bus.
work="$(mktemp -d)"
pids=()
end_real_window_test() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap end_real_window_test EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# Runs the command until it succeeds, for at most 10 s: the window manager and the client answer
# in their own time, slowly on a loaded machine.
eventually() {
    for _ in $(seq 100); do "$@" && return 0; sleep 0.1; done
    return 1
}
not() { ! "$@"; }

. "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"
start_x_session "$work"
export QT_QPA_PLATFORM=xcb
# No session bus: nothing may outlive the test, and the client starts without a stored token.
export DBUS_SESSION_BUS_ADDRESS=disabled:
