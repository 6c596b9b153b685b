#!/usr/bin/env bash
# The measuring part of the benchmark, run by bench/run.sh inside a private network (the service
# address is the client's built-in one) and a throw-away keyring. It starts its own X session and
# dev service and writes one line "metric subject round value" per sample to SAMPLES.
# Usage: session.sh BUILD_DIR ROUNDS SAMPLES [--with-chromium]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$1" rounds="$2" samples="$3" chromium="${4:-}"
client="$build/src/drovik"
floor="$build/bench/drovik-bench-baseline"
probe="$build/bench/drovik-bench-probe"
operator="$build/bench/drovik-bench-operator"
soak="$build/bench/soak/drovik-bench-soak"
service="$build/tools/devservice/drovik-devservice"

# shellcheck source=../tests/support/x_session.sh
. "$here/../tests/support/x_session.sh"
# shellcheck source=lib/proc.sh
. "$here/lib/proc.sh"

work="$(mktemp -d)"
pids=()
probe_pid=""
target_pid=""
cleanup() {
    for pid in "$target_pid" "$probe_pid" "${pids[@]}"; do
        [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT
say() { echo "bench: $*" >&2; }

# The window opens centred on the 1920x1080 screen: 1280x720 at 320,180.
center_band=460,340,1000,400 # the middle of the window, where every first screen has its content
module_area=600,215,1000,685 # right of the console's sidebar, below the title bar
menu_labels=330,300,260,520  # the console's menu, between the operator header and the log-out
settle_ms=2100               # a whole pulse and a bit: the banner's full extent, a steady state
idle_seconds=10
pss_delay=3

start_x_session "$work"
export QT_QPA_PLATFORM=xcb
# The pointer rests outside the window, so that nothing is hovered while idle.
xdotool mousemove 5 5

"$service" --db "$work/service.db" >"$work/service.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    grep -q "listening on" "$work/service.log" && break
    sleep 0.05
done
grep -q "listening on" "$work/service.log" || { say "the dev service did not start"; exit 1; }

record() { echo "$1 $2 $round $3" >>"$samples"; }

# Starts PROGRAM under the probe with the marks given before "--"; sets target_pid.
probed() {
    local out="$work/probe.out"
    : >"$out"
    "$probe" --log "$work/program.log" "$@" >"$out" &
    probe_pid=$!
    for _ in $(seq 200); do
        target_pid="$(awk '$1 == "pid" { print $2 }' "$out")"
        [ -n "$target_pid" ] && return 0
        sleep 0.01
    done
    say "the probe did not start $*"
    return 1
}

# Waits for the named mark of the running probe and prints "MS X,Y,W,H"; fails when it is
# missed or the program ends first.
mark() {
    local out="$work/probe.out" line
    for _ in $(seq 1200); do
        if line="$(grep -m1 "^$1 " "$out")"; then
            echo "${line#"$1 "}"
            return 0
        fi
        grep -q "^missed \|^exited " "$out" && break
        sleep 0.05
    done
    say "no \"$1\": $(tr '\n' ' ' <"$out")"
    return 1
}

# Waits, without a program, until the marks show; prints what the probe printed for the last.
watch_for() {
    local line
    line="$("$probe" "$@" | tail -n1)" || { say "not seen: $line"; return 1; }
    echo "${line#* }"
}

finish() {
    [ -z "$target_pid" ] || kill "$target_pid" 2>/dev/null || true
    wait "$probe_pid" 2>/dev/null || true
    target_pid="" probe_pid=""
}

# PSS and USS after the pause, then CPU and wake-ups over the idle time, of the running target's
# tree.
settled_figures() { # SUBJECT MEMORY_SUFFIX [IDLE_PREFIX]
    local pss uss
    sleep "$pss_delay"
    read -r pss uss < <(proc_memory_kb "$target_pid")
    record "pss_$2" "$1" "$pss"
    record "uss_$2" "$1" "$uss"
    if [ -n "${3:-}" ]; then
        read -r cpu wakeups < <(proc_usage_over "$target_pid" "$idle_seconds")
        record "$3_cpu" "$1" "$cpu"
        record "$3_wakeups" "$1" "$wakeups"
    fi
}

# A box "X,Y,W,H" as "WxH".
box_size() { IFS=, read -r _ _ w h <<<"$1"; echo "${w}x$h"; }

run_client_welcome() {
    "$operator" forget
    probed --mark boot "$center_band" 'cyan>=300' \
        --mark welcome "$center_band" 'green>=800,cyan<100' -- "$client"
    local boot welcome
    boot="$(mark boot)" && welcome="$(mark welcome)" || { finish; return 1; }
    record first_frame drovik "${boot%% *}"
    record welcome drovik "${welcome%% *}"
    settled_figures drovik welcome idle
    finish
}

run_floor() {
    probed --mark frame "$center_band" 'cyan>=300' -- "$floor"
    local frame
    frame="$(mark frame)" || { finish; return 1; }
    record first_frame floor "${frame%% *}"
    settled_figures floor welcome idle
    finish
}

# Sets banner_size from the client's pulsing banner, for the floor and the peer to copy.
banner_size=""
run_client_console() {
    local login="bench$round"
    "$operator" enrol "$login" "bench-key-$round-$RANDOM" &&
        "$service" --db "$work/service.db" set-level "$login" 5 >/dev/null || return 1
    probed --mark console "$module_area" 'green>=500' -- "$client"
    mark console >/dev/null || { finish; return 1; }
    settled_figures drovik console
    local banner
    banner="$(open_legal_module)" || { finish; return 1; }
    banner_size="$(box_size "${banner#* }")"
    read -r cpu wakeups < <(proc_usage_over "$target_pid" "$idle_seconds")
    record pulse_cpu drovik "$cpu"
    record pulse_wakeups drovik "$wakeups"
    finish
}

# Chooses the legal contract in the console's menu and wheels its clauses to their end, where the
# warning banner pulses above the hold-to-sign button; then waits for the banner through a whole
# pulse and prints its box.
open_legal_module() {
    # The menu is taller than the window. At its end the legal contract is the fourth entry from
    # the bottom, above the admin panel's three (level 5); its label is a band of green text.
    xdotool mousemove 460 600 click --repeat 30 --delay 10 5
    sleep 0.5
    local top height attempt
    read -r top height < <("$probe" --bands green "$menu_labels" | tail -n4 | head -n1)
    [ -n "${height:-}" ] || { say "no menu entries found"; return 1; }
    xdotool mousemove 460 $((top + height / 2)) click 1
    for attempt in 1 2 3; do
        sleep 0.5
        xdotool mousemove 1000 600 click --repeat 80 --delay 10 5 mousemove 5 5
        watch_for --timeout 3000 --settle "$settle_ms" --mark banner "$module_area" 'red>=400' &&
            return 0
    done
    return 1
}

run_floor_pulse() {
    probed --settle "$settle_ms" --mark pulse "$center_band" 'red>=400' -- \
        "$floor" --pulse "$banner_size"
    mark pulse >/dev/null || { finish; return 1; }
    read -r cpu wakeups < <(proc_usage_over "$target_pid" "$idle_seconds")
    record pulse_cpu floor "$cpu"
    record pulse_wakeups floor "$wakeups"
    finish
}

# Chromium with the page (and the fragment in page_hash) under the probe, given its marks.
chromium_page() { # PROBE-ARGUMENTS
    rm -rf "$work/chromium-profile"
    probed "$@" -- chromium --no-sandbox --disable-gpu --disable-quic --no-first-run \
        --disable-background-networking --disable-component-update --disable-sync \
        --user-data-dir="$work/chromium-profile" --window-position=320,180 \
        --window-size=1280,720 --app="file://$here/chromium/welcome.html$page_hash"
}

run_chromium_welcome() {
    page_hash="" chromium_page --mark welcome "$center_band" 'green>=800'
    local welcome
    welcome="$(mark welcome)" || { finish; return 1; }
    record first_frame chromium "${welcome%% *}"
    record welcome chromium "${welcome%% *}"
    settled_figures chromium welcome idle
    finish
}

run_chromium_pulse() {
    page_hash="#pulse=$banner_size" chromium_page --settle "$settle_ms" \
        --mark pulse "$center_band" 'red>=400'
    mark pulse >/dev/null || { finish; return 1; }
    read -r cpu wakeups < <(proc_usage_over "$target_pid" "$idle_seconds")
    record pulse_cpu chromium "$cpu"
    record pulse_wakeups chromium "$wakeups"
    finish
}

# One unrecorded start of each, so that every recorded round finds the files in the page cache.
round=0
samples_kept="$samples"
samples="/dev/null"
run_client_welcome || true
run_floor || true
[ -z "$chromium" ] || run_chromium_welcome || true
samples="$samples_kept"

for round in $(seq "$rounds"); do
    say "round $round of $rounds"
    run_client_welcome || say "round $round: no welcome-screen figures"
    run_floor || say "round $round: no floor figures"
    if run_client_console; then
        run_floor_pulse || say "round $round: no floor pulse figures"
    else
        say "round $round: no console figures"
    fi
    if [ -n "$chromium" ]; then
        run_chromium_welcome || say "round $round: no chromium figures"
        if [ -n "$banner_size" ]; then
            run_chromium_pulse || say "round $round: no chromium pulse figures"
        fi
    fi
done

# Once, after the rounds: a long session in the client's window against the same service. The
# soak prints its PSS after the first rounds of each action and after all of them.
round=1
say "soak: 200 dialogs, 2000 module switches, 50 log-out and log-in cycles"
if "$soak" --db "$work/service.db" >"$work/soak.out" 2>"$work/soak.log"; then
    record soak_pss_first drovik "$(awk '$1 == "pss_first_kb" { print $2 }' "$work/soak.out")"
    record soak_pss_after drovik "$(awk '$1 == "pss_after_kb" { print $2 }' "$work/soak.out")"
else
    say "the soak stopped: $(grep -v '^drovik.devservice' "$work/soak.log" | tail -n3 | tr '\n' ' ')"
fi
