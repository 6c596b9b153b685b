#!/usr/bin/env bash
# Runs a command with a private session bus and an unlocked throw-away login keyring, so that the
# real secret service can be used without a desktop and without touching the user's own keys.
set -euo pipefail
exec "$(dirname "$0")/with_session_bus.sh" sh -c \
  'printf %s throwaway | gnome-keyring-daemon --unlock --components=secrets >/dev/null; exec "$@"' \
  sh "$@"
