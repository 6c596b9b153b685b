#!/usr/bin/env bash
# Benchmarks of the client against a floor (a bare Qt Widgets window) and, with --with-chromium,
# a web page with the same look in Chromium: start-up, memory, idle and animation cost, and the
# size of the binary; with --with-windows also the sizes of the Windows installer and folder.
# Installs what it needs, builds Release into build-bench/, runs ROUNDS interleaved rounds
# (default 7) in a private X session and network, prints the table and writes it to
# bench/results/latest.md, the samples it comes from beside it.
# Usage: bench/run.sh [ROUNDS] [--with-chromium] [--with-windows]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-bench"
rounds=7
chromium=""
windows=""
for argument in "$@"; do
    case "$argument" in
    --with-chromium) chromium="--with-chromium" ;;
    --with-windows) windows=1 ;;
    '' | *[!0-9]*)
        echo "usage: bench/run.sh [ROUNDS] [--with-chromium] [--with-windows]" >&2
        exit 2
        ;;
    *) rounds="$argument" ;;
    esac
done
[ "$rounds" -ge 1 ] || { echo "bench/run.sh: ROUNDS must be 1 or more" >&2; exit 2; }

# The probe reads the screen through MIT-SHM; the private network needs ip and unshare.
extra=(libxcb1-dev libxcb-shm0-dev iproute2 util-linux binutils)
# The frame probe reads the X server's damage events; the cold start lists what it opens with
# strace and what of it came into memory with fincore (util-linux-extra); perf profiles the daily
# path.
extra+=(libxcb-damage0-dev strace util-linux-extra linux-perf)
[ -n "$chromium" ] && extra+=(chromium)
"$root/scripts/setup" "${extra[@]}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DDROVIK_BUILD_TESTS=OFF \
    -DDROVIK_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target drovik drovik-devservice \
    drovik-bench-baseline drovik-bench-probe drovik-bench-frames drovik-bench-operator \
    drovik-bench-soak

samples="$(mktemp)"
trap 'rm -f "$samples" "$profile"' EXIT
stripped="$(mktemp)"
for program in drovik:"$build/src/drovik" floor:"$build/bench/drovik-bench-baseline"; do
    strip -o "$stripped" "${program#*:}"
    echo "binary_kb ${program%%:*} 1 $(($(stat -c %s "$stripped") / 1024))" >>"$samples"
done
rm -f "$stripped"
[ -z "$windows" ] || "$root/bench/windows_sizes.sh" "$samples"

# A network of its own keeps the dev service on the client's built-in address away from
# anything else on this machine; unprivileged, a user namespace grants that.
# The client and the floor share two cores of their own, the machine's last two unless
# BENCH_CORES names others; on a shared machine the others' work lands elsewhere.
last_core=$(($(nproc) - 1))
cores="${BENCH_CORES:-$((last_core > 0 ? last_core - 1 : 0))-$last_core}"
profile="$(mktemp)"
load_before="$(cut -d' ' -f1 /proc/loadavg)"
isolate=(unshare --net)
[ "$(id -u)" -eq 0 ] || isolate=(unshare --user --map-root-user --net)
"${isolate[@]}" bash -c 'ip link set lo up && exec "$@"' isolate \
    "$root/tests/support/with_keyring.sh" "$root/bench/session.sh" "$build" "$rounds" "$samples" \
    "$profile" "$cores" $chromium
load_after="$(cut -d' ' -f1 /proc/loadavg)"

mkdir -p "$root/bench/results"
cat "$samples" >"$root/bench/results/latest-samples.txt"
cat "$profile" >"$root/bench/results/latest-profile.txt"
"$root/bench/lib/table.sh" "$samples" "$rounds" "$load_before" "$load_after" "$cores" |
    tee "$root/bench/results/latest.md"
