#!/usr/bin/env bash
# Runs a command with a private session bus and a throw-away home, so that secret services can be
# started and used without a desktop and without touching the user's own keys.
set -euo pipefail
HOME="$(mktemp -d)"
export HOME
export XDG_RUNTIME_DIR="$HOME/run" XDG_DATA_HOME="$HOME/data"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
trap 'rm -rf "$HOME"' EXIT
dbus-run-session -- "$@"
