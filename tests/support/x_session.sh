# Sourced by scripts that drive the real client: a private X session on a free display.
# start_x_session WORK: starts Xvfb (1920x1080, or $x_screen when set) and openbox, exports DISPLAY, HOME and
# XDG_RUNTIME_DIR under WORK, and appends the server pids to the array `pids` for clean-up.
# start_x_server WORK does the same without openbox.
start_x_server() {
    local work="$1"
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 "${x_screen:-1920x1080}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    exec 3>&-
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
    [ -s "$work/display" ] || { echo "FAIL: Xvfb did not start" >&2; return 1; }
    export DISPLAY=":$(head -n1 "$work/display")"
    unset WAYLAND_DISPLAY
    export HOME="$work/home" XDG_RUNTIME_DIR="$work/run" XDG_DATA_HOME="$work/home/data"
    mkdir -p -m 0700 "$HOME" "$XDG_RUNTIME_DIR"
}

start_x_session() {
    local work="$1"
    start_x_server "$work" || return 1
    # Up to three starts of up to 10 s each: on a machine busy with builds openbox has been seen
    # to need more than 5 s, and once it never registered at all.
    local attempt wm
    for attempt in 1 2 3; do
        openbox --sm-disable >>"$work/openbox.log" 2>&1 &
        wm=$!
        pids+=("$wm")
        for _ in $(seq 200); do
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
            kill -0 "$wm" 2>/dev/null || break
            sleep 0.05
        done
        kill "$wm" 2>/dev/null || true
        wait "$wm" 2>/dev/null || true
        echo "openbox start $attempt of 3 did not register on $DISPLAY" >>"$work/openbox.log"
    done
    echo "FAIL: openbox did not start" >&2
    cat "$work/openbox.log" "$work/xvfb.log" >&2
    return 1
}
