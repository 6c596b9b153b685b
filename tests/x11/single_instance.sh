#!/usr/bin/env bash
# One client per user, with the real client in a real X session: a second start brings the
# running window to the front, handing on its startup-notification id, and ends with exit code 0
# without opening a window of its own; a lock left by a killed client does not stop the next
# start.
# Usage: single_instance.sh PATH/TO/drovik
set -euo pipefail
client="$1"
. "$(dirname "$0")/../support/real_window_test.sh"

hidden() { xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN; }
active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }

start_first() {
    "$client" >"$work/first.log" 2>&1 &
    first_pid=$!
    pids+=("$first_pid")
    window="$(timeout 20 xdotool search --sync --onlyvisible --pid "$first_pid" | head -n1)" ||
        fail "no window of the first client"
}

start_first
[ -S "$XDG_RUNTIME_DIR/drovik.socket" ] || fail "the first client does not listen in the runtime folder"
xdotool windowminimize "$window"
eventually hidden "$window" || fail "the window did not minimise"

# The second start: ends at once with 0, the first window comes back to the front.
startup_id="launcher-$$-drovik-0_TIME$(date +%s)"
DESKTOP_STARTUP_ID="$startup_id" "$client" >"$work/second.log" 2>&1 &
second_pid=$!
pids+=("$second_pid")
for _ in $(seq 100); do kill -0 "$second_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$second_pid" 2>/dev/null && fail "the second start is still running"
wait "$second_pid" || fail "the second start ended with $?"

not_hidden() { ! hidden "$window"; }
eventually not_hidden || fail "the first window stayed minimised"
eventually active "$window" || fail "the first window is not the active one"
kill -0 "$first_pid" || fail "the first client ended"
carries_id() { xprop -id "$window" _NET_STARTUP_ID | grep -qF "= \"$startup_id\""; }
eventually carries_id ||
    fail "the first window does not carry the second start's id: $(xprop -id "$window" _NET_STARTUP_ID)"
# Every client window on the screen is the first client's.
xdotool search --onlyvisible --classname "drovik" | sort >"$work/named" || true
xdotool search --onlyvisible --pid "$first_pid" | sort >"$work/first" || true
[ -s "$work/named" ] && diff -q "$work/named" "$work/first" >/dev/null ||
    fail "a client window not of the first client: $(cat "$work/named") vs $(cat "$work/first")"

# A client that is killed leaves its lock and socket behind; the next start takes them over.
kill -9 "$first_pid"
wait "$first_pid" 2>/dev/null || true
[ -e "$XDG_RUNTIME_DIR/drovik.lock" ] || fail "no lock file left to take over"
start_first
kill -0 "$first_pid" || fail "the start after a crash did not run"
echo "PASS"
