#!/usr/bin/env bash
# Runs the end-to-end driver inside a private X session (Xvfb + openbox) with its own session bus
# and an unlocked throw-away keyring, so that the client stores its token for real.
# Usage: run_e2e.sh DRIVER CLIENT DEVSERVICE
set -euo pipefail
driver="$1" client="$2" devservice="$3"
. "$(dirname "$0")/../support/script_test.sh"
. "$(dirname "$0")/../support/x_session.sh"
start_x_session "$work"
unset DBUS_SESSION_BUS_ADDRESS

export E2E_CLIENT="$client" E2E_DEVSERVICE="$devservice" E2E_WORK="$work"
dbus-run-session -- sh -c 'printf %s throwaway | gnome-keyring-daemon --unlock --components=secrets >/dev/null; exec "$@"' \
    sh "$driver"
