#!/usr/bin/env bash
# Runs the accessibility-tree walk inside a private X session (Xvfb + openbox) with its own
# session bus, accessibility bus and unlocked throw-away keyring.
# Usage: run_a11y.sh WALKER CLIENT DEVSERVICE
set -euo pipefail
walker="$1" client="$2" devservice="$3"
. "$(dirname "$0")/../support/real_window_test.sh"
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS

export A11Y_CLIENT="$client" A11Y_DEVSERVICE="$devservice" A11Y_WORK="$work"
# The walker needs the system python, which has the accessibility bindings.
dbus-run-session -- sh -c '
    printf %s throwaway | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$A11Y_WORK/at-spi.log" 2>&1 &
    exec /usr/bin/python3 "$@"' sh "$walker"
