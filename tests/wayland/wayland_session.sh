# Sourced by the Wayland tests after script_test.sh. start_weston BACKEND [OPTION...] starts a
# private weston with that backend on a socket of its own, in a private runtime folder (mode
# 0700), with no Xwayland and no configuration file, and a private home for the client;
# start_headless_weston starts one with the headless backend.
# start_client LOG COMMAND... starts the client on the native Wayland plugin, without an X
# display or a session bus, with the protocol log (and everything else it prints) in LOG, and
# with the leaks of Qt's Wayland plugin and of Mesa left out of a sanitizer build's report; it
# sets client_pid. The other functions read that log.
start_weston() {
    local backend="$1"
    shift
    export HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config"
    export XDG_RUNTIME_DIR="$work/wayland-run"
    mkdir -p "$HOME"
    mkdir -m 0700 "$XDG_RUNTIME_DIR"
    export WAYLAND_DISPLAY="drovik-test-$$"
    weston --backend="$backend" --no-config --socket="$WAYLAND_DISPLAY" \
        --log="$work/weston.log" "$@" >"$work/weston.out" 2>&1 &
    pids+=($!)
    # The shell, which makes xdg_wm_base, is loaded before its helper client is launched. Up to
    # 30 s: a machine busy with builds is slow to start anything.
    for _ in $(seq 600); do
        [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] &&
            grep -q "launching '.*weston-desktop-shell'" "$work/weston.log" 2>/dev/null && return 0
        sleep 0.05
    done
    fail "weston did not start: $(tail -n5 "$work/weston.log" "$work/weston.out" 2>&1)"
}

# A headless weston with one 1920x1080 output and no input devices, and no X display at all.
start_headless_weston() {
    unset DISPLAY
    start_weston headless-backend.so --width=1920 --height=1080
}

wayland_tests="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
start_client() {
    client_log="$1"
    shift
    # Qt counts a window whose frame callback is more than 100 ms late as hidden, and then answers
    # a configure without its new window geometry, which weston ends as a protocol error; a
    # compositor without a screen on a loaded machine is often that late.
    # Allocation stacks are unwound in full: Mesa has no frame pointers, so the quick unwinder
    # stops in its driver, which is unloaded before the leak check, and the Mesa suppression in
    # lsan.supp could match no frame.
    env -u DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=1 DBUS_SESSION_BUS_ADDRESS=disabled: \
        QT_WAYLAND_FRAME_CALLBACK_TIMEOUT=30000 \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0" \
        LSAN_OPTIONS="suppressions=$wayland_tests/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
        "$@" >"$client_log" 2>&1 &
    client_pid=$!
    pids+=("$client_pid")
}

# logged PATTERN: the protocol log holds a line matching the extended regular expression.
logged() { grep -qE -e "$1" "$client_log"; }
# within_30s COMMAND...: runs the command until it succeeds, for at most 30 s; the client and
# the compositor start slowly on a loaded machine.
within_30s() {
    local end=$((SECONDS + 30))
    until "$@"; do
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.1
    done
}
wait_logged() { within_30s logged "$1"; }
# The toplevel's object, e.g. xdg_toplevel@19, once the client has made it.
toplevel() {
    sed -nE 's/.*get_toplevel\(new id (xdg_toplevel@[0-9]+)\).*/\1/p' "$client_log" | head -n1
}
# The client binds xdg_wm_base and makes a toplevel with it: it runs as a native Wayland client.
expect_native_toplevel() {
    wait_logged '-> wl_registry@[0-9]+\.bind\([0-9]+, "xdg_wm_base"' ||
        fail "the client did not bind xdg_wm_base"
    wait_logged '-> xdg_surface@[0-9]+\.get_toplevel\(new id xdg_toplevel@[0-9]+\)' ||
        fail "the client made no xdg_toplevel"
}
# A 1280x720 buffer attached to the toplevel's surface and then committed: the window is shown at
# its opening size.
full_size_shown() {
    local surface buffer
    surface="$(sed -nE 's/.*get_xdg_surface\(new id xdg_surface@[0-9]+, (wl_surface@[0-9]+)\).*/\1/p' \
        "$client_log" | head -n1)"
    [ -n "$surface" ] || return 1
    for buffer in $(sed -nE 's/.*create_buffer\(new id (wl_buffer@[0-9]+), [0-9]+, 1280, 720,.*/\1/p' \
        "$client_log"); do
        grep -A20 -E -e "-> $surface\.attach\($buffer," "$client_log" |
            grep -qE -e "-> $surface\.commit\(\)" && return 0
    done
    return 1
}
# wait_exit SECONDS: waits for the client to end and sets status to its exit status.
wait_exit() {
    timeout "$1" tail --pid="$client_pid" -f /dev/null || fail "the client did not end"
    status=0
    wait "$client_pid" || status=$?
}
no_protocol_error() { ! logged 'wl_display@1\.error\('; }
