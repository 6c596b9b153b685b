# Sourced by the scripts that drive the real client on X11: the script-test basics (see
# script_test.sh) and a private X session (see x_session.sh) with the client on X11 and no
# session bus.
. "$(dirname "${BASH_SOURCE[0]}")/script_test.sh"
. "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"
start_x_session "$work"
export QT_QPA_PLATFORM=xcb
# No session bus: nothing may outlive the test, and the client starts without a stored token.
export DBUS_SESSION_BUS_ADDRESS=disabled:
