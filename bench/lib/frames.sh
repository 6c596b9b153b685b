# Frame pacing from the X server's damage events (drovik-bench-frames) and a second X server with
# a 3840x2160 screen for the client at twice the scale. Source it; `work`, `frames` (the damage
# probe's path) and `pids` come from the caller.

# Starts the damage probe on REGION of the current display and waits until it listens.
frames_start() { # REGION
    : >"$work/frames.out"
    "$frames" --cover 0.9 "$1" >"$work/frames.out" &
    frames_pid=$!
    for _ in $(seq 200); do
        grep -q '^ready' "$work/frames.out" && return 0
        sleep 0.01
    done
    return 1
}

# Stops the damage probe and prints its animation with the most frames: "FRAMES SPAN_MS GAP_MS
# FIRST LAST" (see bench/probe/frames_main.cpp), and the time of the first frame it saw at all;
# fails when it saw none.
frames_stop() {
    kill -TERM "$frames_pid" 2>/dev/null || true
    wait "$frames_pid" 2>/dev/null || true
    frames_pid=""
    awk '$1 == "run" && !earliest { earliest = $5 }
         $1 == "run" && $2 > most { most = $2; line = $2 " " $3 " " $4 " " $5 " " $6 }
         END { if (!line) exit 1; print line, earliest }' "$work/frames.out"
}

# An X server without a window manager whose screen is 3840x2160; sets hidpi_display.
start_hidpi_server() {
    exec 4>"$work/hidpi-display"
    Xvfb -displayfd 4 -screen 0 3840x2160x24 -nolisten tcp >"$work/xvfb-hidpi.log" 2>&1 &
    pids+=($!)
    exec 4>&-
    for _ in $(seq 100); do [ -s "$work/hidpi-display" ] && break; sleep 0.05; done
    [ -s "$work/hidpi-display" ] || return 1
    hidpi_display=":$(head -n1 "$work/hidpi-display")"
}
