#!/usr/bin/env bash
# The measuring part of the benchmark, run by bench/run.sh inside a private network (the service
# address is the client's built-in one) and a throw-away keyring. It starts its own X session and
# dev service and writes one line "metric subject round value" per sample to SAMPLES, and the
# profile of one start along the daily path to PROFILE. The client and the floor run on CORES
# (a taskset list), the same for both.
# Usage: session.sh BUILD_DIR ROUNDS SAMPLES PROFILE CORES [--with-chromium]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$1" rounds="$2" samples="$3" profile="$4" cores="$5" chromium="${6:-}"
pinned=(taskset -c "$cores")
client="$build/src/drovik"
floor="$build/bench/drovik-bench-baseline"
probe="$build/bench/drovik-bench-probe"
frames="$build/bench/drovik-bench-frames"
operator="$build/bench/drovik-bench-operator"
soak="$build/bench/soak/drovik-bench-soak"
service="$build/tools/devservice/drovik-devservice"

# shellcheck source=../tests/support/x_session.sh
. "$here/../tests/support/x_session.sh"
# shellcheck source=lib/proc.sh
. "$here/lib/proc.sh"
# shellcheck source=lib/frames.sh
. "$here/lib/frames.sh"
# shellcheck source=lib/cold.sh
. "$here/lib/cold.sh"

work="$(mktemp -d)"
pids=()
probe_pid=""
target_pid=""
frames_pid=""
cleanup() {
    for pid in "$target_pid" "$probe_pid" "$frames_pid" "${pids[@]}"; do
        [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT
say() { echo "bench: $*" >&2; }

# The window opens centred on the 1920x1080 screen: 1280x720 at 320,180; on the 3840x2160 screen
# at twice the scale, 2560x1440 device pixels at 640,360.
window_box=320,180,1280,720
hidpi_window_box=640,360,2560,1440
hidpi_center_band=920,680,2000,800
hidpi_module_area=1200,430,2000,1370
login_button=960,660 # the welcome screen's one button, which opens the log-in dialog
hidpi_login_button=1920,1320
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
start_hidpi_server || { say "the 3840x2160 X server did not start"; exit 1; }
DISPLAY="$hidpi_display" xdotool mousemove 5 5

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

# finish for a program started under a tracer or profiler: that one waits for its program, which a
# signal to the tracer does not end, so every process of the tree is sent one.
finish_tree() {
    local pid
    for pid in $(proc_tree "$target_pid"); do
        kill "$pid" 2>/dev/null || true
    done
    finish
}

# The monotonic clock's milliseconds when the running probe started its program.
started_at() { awk '$1 == "started" { print $2 }' "$work/probe.out"; }

# PSS, USS and private dirty memory after the pause, then CPU and wake-ups over the idle time, of
# the running target's tree.
settled_figures() { # SUBJECT MEMORY_SUFFIX [IDLE_PREFIX]
    local pss uss dirty
    sleep "$pss_delay"
    read -r pss uss dirty < <(proc_memory_kb "$target_pid")
    record "pss_$2" "$1" "$pss"
    record "uss_$2" "$1" "$uss"
    record "dirty_$2" "$1" "$dirty"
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
        --mark welcome "$center_band" 'green>=800,cyan<100' -- "${pinned[@]}" "$client"
    local boot welcome
    boot="$(mark boot)" && welcome="$(mark welcome)" || { finish; return 1; }
    record first_frame drovik "${boot%% *}"
    record welcome drovik "${welcome%% *}"
    settled_figures drovik welcome idle
    dialog_frames 1x "$login_button" "$window_box" || say "round $round: no dialog frames at 1x"
    finish
}

# Clicks the welcome screen's button and records the frames of the log-in dialog's fade-in, and
# how long after the click's own frame (the dialog laid over the screen, still transparent) the
# fade's first frame came. The pointer goes there first, so that the button's hover is drawn
# before the watch starts.
dialog_frames() { # SCALE BUTTON_X,Y WINDOW_BOX
    local frames_ span gap first clicked
    xdotool mousemove "${2%,*}" "${2#*,}"
    sleep 0.5
    frames_start "$3" || return 1
    xdotool click 1
    sleep 1.5
    read -r frames_ span gap first _ clicked < <(frames_stop) || return 1
    xdotool mousemove 5 5
    record "dialog_frames_$1" drovik "$frames_"
    record "dialog_span_$1" drovik "$span"
    record "dialog_gap_$1" drovik "$gap"
    record "dialog_start_$1" drovik "$(awk -v a="$first" -v b="$clicked" 'BEGIN { print a - b }')"
}

run_floor() {
    probed --mark frame "$center_band" 'cyan>=300' -- "${pinned[@]}" "$floor"
    local frame
    frame="$(mark frame)" || { finish; return 1; }
    record first_frame floor "${frame%% *}"
    settled_figures floor welcome idle
    finish
}

# The first frame after the page cache was emptied: the client (logged out) or the floor.
run_cold() { # SUBJECT PROGRAM
    drop_caches
    probed --mark boot "$center_band" 'cyan>=300' -- "${pinned[@]}" "$2"
    local boot
    boot="$(mark boot)" || { finish; return 1; }
    record first_frame_cold "$1" "${boot%% *}"
    finish
}

# One unrecorded start of PROGRAM up to its first frame, which brings what it reads back into the
# page cache.
warm_up() { # PROGRAM
    probed --mark boot "$center_band" 'cyan>=300' -- "${pinned[@]}" "$1"
    mark boot >/dev/null || { finish; return 1; }
    finish
}

# Sets banner_size from the client's pulsing banner, for the floor and the peer to copy.
banner_size=""
# Registers LOGIN at level 5 and keeps its token, so that the client's next start logs in.
enrol_operator() { # LOGIN
    "$operator" enrol "$1" "bench-key-$1-$RANDOM" &&
        "$service" --db "$work/service.db" set-level "$1" 5 >/dev/null
}

run_client_console() {
    enrol_operator "bench$round" || return 1
    daily_path 1x || { finish; return 1; }
    settled_figures drovik console
    show_banner || { finish; return 1; }
    read -r cpu wakeups < <(proc_usage_over "$target_pid" "$idle_seconds")
    record pulse_cpu drovik "$cpu"
    record pulse_wakeups drovik "$wakeups"
    finish
}

# Starts the client with a kept token and times the daily path to the console: from exec to the
# last frame of the page transition, the console's first frame as itself. The frames of that
# transition are recorded too.
daily_path() { # SCALE
    local box="$window_box" boot frames_ span gap last
    local marks=(--mark boot "$center_band" 'cyan>=300' --mark console "$module_area" 'green>=500')
    if [ "$1" = 2x ]; then
        box="$hidpi_window_box"
        marks=(--mark boot "$hidpi_center_band" 'cyan>=1200'
            --mark console "$hidpi_module_area" 'green>=2000')
    fi
    frames_start "$box" || return 1
    probed "${marks[@]}" -- "${pinned[@]}" "$client"
    boot="$(mark boot)" && mark console >/dev/null || { frames_stop >/dev/null || true; return 1; }
    # The transition's last frames come after the mark.
    sleep 0.6
    read -r frames_ span gap _ last _ < <(frames_stop) || return 1
    record "transition_frames_$1" drovik "$frames_"
    record "transition_span_$1" drovik "$span"
    record "transition_gap_$1" drovik "$gap"
    [ "$1" = 1x ] || return 0
    record daily_first_frame drovik "${boot%% *}"
    record daily drovik "$(awk -v a="$last" -v b="$(started_at)" 'BEGIN { printf "%.1f", a - b }')"
    record daily_cpu drovik "$(proc_snapshot "$target_pid" |
        awk -v hz="$(getconf CLK_TCK)" '{ t += $2 } END { printf "%d", t * 1000 / hz }')"
}

# The boot's calls alone, one after the other, as the client makes them.
boot_calls() {
    local name ms
    "$operator" boot-calls >"$work/boot-calls.out" || return 1
    while read -r name ms; do
        record "$name" drovik "$ms"
    done <"$work/boot-calls.out"
}

# The frames of the page transition and of the dialog's opening on the 3840x2160 screen at twice
# the scale, pinned like every other run.
run_hidpi() {
    local status=0
    DISPLAY="$hidpi_display" QT_SCALE_FACTOR=2 daily_path 2x || status=1
    finish
    "$operator" forget
    DISPLAY="$hidpi_display" QT_SCALE_FACTOR=2 probed --mark welcome "$hidpi_center_band" \
        'green>=3200,cyan<400' -- "${pinned[@]}" "$client"
    if mark welcome >/dev/null; then
        sleep 1
        DISPLAY="$hidpi_display" dialog_frames 2x "$hidpi_login_button" "$hidpi_window_box" ||
            status=1
    else
        status=1
    fi
    finish
    return "$status"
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

# Opens the legal contract in the running client and sets banner_size from its banner.
show_banner() {
    local banner
    banner="$(open_legal_module)" || return 1
    banner_size="$(box_size "${banner#* }")"
}

# Starts the floor's rectangle of the banner's size and waits through a whole pulse of it.
start_floor_pulse() {
    probed --settle "$settle_ms" --mark pulse "$center_band" 'red>=400' -- \
        "${pinned[@]}" "$floor" --pulse "$banner_size"
    mark pulse >/dev/null
}

run_floor_pulse() {
    start_floor_pulse || { finish; return 1; }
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

can_drop_caches || say "not root: the page cache stays, no cold-start figures"
for round in $(seq "$rounds"); do
    say "round $round of $rounds"
    if can_drop_caches; then
        "$operator" forget || say "round $round: the kept token stays"
        run_cold drovik "$client" || say "round $round: no cold start of the client"
        run_cold floor "$floor" || say "round $round: no cold start of the floor"
        # The floor's cold start emptied the cache of what only the client reads.
        warm_up "$client" || say "round $round: the client's files may not be in the cache"
    fi
    run_client_welcome || say "round $round: no welcome-screen figures"
    run_floor || say "round $round: no floor figures"
    if run_client_console; then
        boot_calls || say "round $round: no figures of the boot's calls alone"
        run_floor_pulse || say "round $round: no floor pulse figures"
        run_hidpi || say "round $round: not every frame figure at 2x"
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

# What a cold start of PROGRAM opens up to its first frame, and how much of each file the page
# cache holds then: "cold_file SUBJECT 0 KB PATH" lines.
cold_files() { # SUBJECT PROGRAM
    local trace="$work/open.trace"
    drop_caches
    probed --mark boot "$center_band" 'cyan>=300' -- strace -f -qq -o "$trace" -e trace=openat \
        -e status=successful "${pinned[@]}" "$2"
    mark boot >/dev/null || { finish_tree; return 1; }
    finish_tree
    opened_files_resident "$trace" | while read -r kb path; do
        echo "cold_file $1 0 $kb $path"
    done >>"$samples"
}

# A CPU profile of one start along the daily path, from exec to the console after its transition:
# the share of each library and the leading functions, written to PROFILE.
daily_profile() {
    local data="$work/perf.data"
    enrol_operator benchprofile || return 1
    probed --mark console "$module_area" 'green>=500' -- perf record -q -e cpu-clock -F 2000 \
        -o "$data" -- "${pinned[@]}" "$client"
    local console
    console="$(mark console)" || { finish_tree; return 1; }
    sleep 0.6
    finish_tree
    {
        echo "One start with a kept token under perf record -e cpu-clock -F 2000, pinned to" \
            "cores $cores; the console's mark at ${console%% *} ms, stopped 600 ms later."
        perf report -i "$data" --stdio --sort comm,dso --percent-limit 1 2>/dev/null |
            grep -v '^$'
        perf report -i "$data" --stdio --sort dso,sym --percent-limit 0.7 2>/dev/null |
            grep -v '^#' | grep -v '^$'
    } >"$profile"
}

# A CPU profile of the pulse over the idle time, the client's banner and then the floor's
# rectangle of its size, added to PROFILE: the share of each library and the leading functions.
pulse_profiles() {
    enrol_operator benchpulse || return 1
    # The way to the console is measured in the rounds; its figures here are not kept.
    local samples_kept="$samples" status=0
    samples="/dev/null"
    if daily_path 1x && show_banner; then
        pulse_profile drovik "the client's banner ($banner_size)" || status=1
    else
        status=1
    fi
    samples="$samples_kept"
    finish
    [ "$status" -eq 0 ] || return 1
    start_floor_pulse || { finish; return 1; }
    pulse_profile floor "the floor's rectangle of that size"
    finish
}

pulse_profile() { # SUBJECT WHAT
    local data="$work/pulse-$1.perf.data"
    perf record -q -e cpu-clock -F 2000 -o "$data" -p "$target_pid" -- sleep "$idle_seconds" \
        2>/dev/null || return 1
    {
        echo
        echo "The pulse of $2 under perf record -e cpu-clock -F 2000 for $idle_seconds s," \
            "pinned to cores $cores."
        perf report -i "$data" --stdio --sort dso --percent-limit 1 2>/dev/null |
            grep -v '^#' | grep -v '^$'
        perf report -i "$data" --stdio --sort dso,sym --percent-limit 1 2>/dev/null |
            grep -v '^#' | grep -v '^$'
    } >>"$profile"
}

round=0
if can_drop_caches; then
    for subject in drovik:"$client" floor:"$floor"; do
        "$operator" forget || say "the kept token stays"
        cold_files "${subject%%:*}" "${subject#*:}" || say "no list of what a cold start opens"
    done
fi
daily_profile || say "no profile of the daily path"
pulse_profiles || say "no profile of the pulse"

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
