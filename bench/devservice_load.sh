#!/usr/bin/env bash
# Load on the dev service, on loopback only: CLIENTS concurrent log-ins (each a full password
# digest) while another client polls the version check, once with one digest thread and once
# with two; then 16 and 64 concurrent log-ins with two threads, where some are turned away (503)
# so that those admitted finish within the client's 5 s. Prints log-ins per second with their
# p50/p99 and the version check's p99 alone and under load, and writes them to
# bench/results/devservice_load.md. Bounded: SECONDS of load per run, as long again for the
# version check alone, and at most 1000 log-ins each.
# Usage: bench/devservice_load.sh [CLIENTS] [SECONDS]   (defaults 4 and 20)
# DEVSERVICE=path picks the binary; otherwise build/tools/devservice/drovik-devservice is built.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
clients="${1:-4}" seconds="${2:-20}"
for number in "$clients" "$seconds"; do
    case "$number" in '' | *[!0-9]* | 0) echo "usage: bench/devservice_load.sh [CLIENTS] [SECONDS]" >&2; exit 2 ;; esac
done
binary="${DEVSERVICE:-$root/build/tools/devservice/drovik-devservice}"
if [ -z "${DEVSERVICE:-}" ]; then
    [ -f "$root/build/CMakeCache.txt" ] || cmake -S "$root" -B "$root/build" >/dev/null
    cmake --build "$root/build" --target drovik-devservice >/dev/null
fi

work="$(mktemp -d)"
service=""
cleanup() {
    [ -n "$service" ] && kill "$service" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Starts the service with N digest threads on a free loopback port; sets $service and $port.
start_service() {
    local threads="$1" log="$work/service-$1.log"
    # One database for both runs: the load's users are registered (a digest each) only once.
    "$binary" --db "$work/load.sqlite" --listen 127.0.0.1 --port 0 \
        --digest-threads "$threads" 2>"$log" &
    service=$!
    for _ in $(seq 100); do
        port="$(sed -n 's|.*listening on http://127\.0\.0\.1:\([0-9]*\).*|\1|p' "$log")"
        [ -n "$port" ] && return 0
        sleep 0.1
    done
    echo "the dev service did not start:" >&2
    cat "$log" >&2
    exit 1
}

declare -A figures
# Each run: its name, the digest threads, the concurrent log-ins.
runs=("1 1 $clients" "2 2 $clients" "c16 2 16" "c64 2 64")
load_before="$(cut -d' ' -f1 /proc/loadavg)"
for run in "${runs[@]}"; do
    read -r name threads concurrent <<<"$run"
    start_service "$threads"
    while read -r figure value; do
        figures[$figure,$name]="$value"
    done < <(timeout $((2 * seconds + 300)) python3 "$root/bench/devservice/load_client.py" \
        "$port" "$concurrent" "$seconds" "$service")
    kill "$service"
    wait "$service" 2>/dev/null || true
    service=""
done
load_after="$(cut -d' ' -f1 /proc/loadavg)"

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
verdict() { awk -v v="$1" -v goal="$2" -v dir="$3" 'BEGIN { print ((dir == "le" ? v <= goal : v >= goal) ? "met" : "missed") }'; }
scaling="$(ratio "${figures[logins_per_second,2]}" "${figures[logins_per_second,1]}")"
load1="$(ratio "${figures[check_load_p99_ms,1]}" "${figures[check_alone_p99_ms,1]}")"
load2="$(ratio "${figures[check_load_p99_ms,2]}" "${figures[check_alone_p99_ms,2]}")"
deadline_ms=5000

mkdir -p "$root/bench/results"
{
    echo "# Dev service under log-in load"
    echo
    echo "$clients concurrent clients log in (600 000-round PBKDF2 each) for up to $seconds s while another"
    echo "client, a process of its own, polls \`/system/check_update\` every 20 ms (and as long alone"
    echo "before); every request on a connection of its own, on 127.0.0.1. $(nproc) cores; load average"
    echo "${load_before} before, ${load_after} after."
    echo
    echo "| Digest threads | Log-ins | Log-ins/s | Log-in p50 | Log-in p99 | Check p99 alone | Check p99 under load | Under load / alone | Cores the service got |"
    echo "|---|---|---|---|---|---|---|---|---|"
    for threads in 1 2; do
        echo "| $threads | ${figures[logins,$threads]} | ${figures[logins_per_second,$threads]} |" \
            "${figures[login_p50_ms,$threads]} ms | ${figures[login_p99_ms,$threads]} ms |" \
            "${figures[check_alone_p99_ms,$threads]} ms (n=${figures[check_alone_n,$threads]}) |" \
            "${figures[check_load_p99_ms,$threads]} ms (n=${figures[check_load_n,$threads]}) |" \
            "$(ratio "${figures[check_load_p99_ms,$threads]}" "${figures[check_alone_p99_ms,$threads]}")× |" \
            "${figures[service_cores,$threads]} |"
    done
    echo
    echo "| Goal | Figure | |"
    echo "|---|---|---|"
    echo "| version check p99 under load ≤ 2× alone | ${load1}× (1 thread), ${load2}× (2 threads) |" \
        "$(verdict "$load1" 2 le) / $(verdict "$load2" 2 le) |"
    echo "| log-ins/s, 2 threads ÷ 1 thread ≥ 1.6 | ${scaling}× | $(verdict "$scaling" 1.6 ge) |"
    for name in c16 c64; do
        echo "| ${name#c} concurrent log-ins: admitted p99 ≤ 5 s (the client's deadline) |" \
            "${figures[login_p99_ms,$name]} ms (longest ${figures[login_max_ms,$name]} ms) |" \
            "$(verdict "${figures[login_p99_ms,$name]}" "$deadline_ms" le) |"
        echo "| ${name#c} concurrent log-ins: version check p99 under load ≤ 2× alone |" \
            "$(ratio "${figures[check_load_p99_ms,$name]}" "${figures[check_alone_p99_ms,$name]}")× |" \
            "$(verdict "$(ratio "${figures[check_load_p99_ms,$name]}" "${figures[check_alone_p99_ms,$name]}")" 2 le) |"
    done
    echo
    echo "Many concurrent log-ins, 2 digest threads: those past what can finish in time are turned"
    echo "away at once (503 with Retry-After) and try again after it."
    echo
    echo "| Concurrent log-ins | Admitted | Log-ins/s | Admitted p50 | Admitted p99 | Longest | Turned away (503) | 503 p99 | Check p99 alone | Check p99 under load |"
    echo "|---|---|---|---|---|---|---|---|---|---|"
    for name in c16 c64; do
        echo "| ${name#c} | ${figures[logins,$name]} | ${figures[logins_per_second,$name]} |" \
            "${figures[login_p50_ms,$name]} ms | ${figures[login_p99_ms,$name]} ms |" \
            "${figures[login_max_ms,$name]} ms | ${figures[turned_away,$name]} |" \
            "${figures[turned_away_p99_ms,$name]} ms |" \
            "${figures[check_alone_p99_ms,$name]} ms (n=${figures[check_alone_n,$name]}) |" \
            "${figures[check_load_p99_ms,$name]} ms (n=${figures[check_load_n,$name]}) |"
    done
    echo
    echo "\"Cores the service got\" is its CPU time over the load's wall time: with two digest threads on"
    echo "an otherwise idle machine it nears 2; well below that, other work held the cores and the"
    echo "scaling figure says more about the machine than about the service."
    if [ "$(cat /proc/sys/kernel/sched_autogroup_enabled 2>/dev/null)" = 1 ]; then
        echo "This kernel shares the CPU between sessions (autogroup): while other sessions are busy,"
        echo "the service gets one session's share however many digest threads it runs."
    fi
} | tee "$root/bench/results/devservice_load.md"
