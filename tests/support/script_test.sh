# Sourced by the scripts that drive a real client: a work folder removed on exit with every
# process started into `pids`, fail(), eventually() and not().
work="$(mktemp -d)"
pids=()
# Waits for what it ends, so that no dying X server or client overlaps the next test.
end_script_test() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap end_script_test EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# Runs the command until it succeeds, for at most 10 s: the window manager and the client answer
# in their own time, slowly on a loaded machine.
eventually() {
    for _ in $(seq 100); do "$@" && return 0; sleep 0.1; done
    return 1
}
not() { ! "$@"; }
