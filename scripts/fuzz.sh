#!/usr/bin/env bash
# Builds the fuzzers with clang, libFuzzer, ASan and UBSan into build-fuzz/ and runs each one
# for SECONDS (default 60) from its committed seeds in fuzz/corpus/. Prints the executions per
# second of each and every crash; exits non-zero when one crashed.
#   scripts/fuzz.sh [SECONDS] [FUZZER...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
shift || true
build="${DROVIK_FUZZ_BUILD_DIR:-$root/build-fuzz}"

"$root/scripts/setup" clang libclang-rt-14-dev

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DDROVIK_FUZZ=ON -DDROVIK_BUILD_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

if (($#)); then
    fuzzers=("$@")
else
    fuzzers=()
    for source in "$root"/fuzz/fuzz_*.cpp; do
        fuzzers+=("$(basename "$source" .cpp)")
    done
fi
cmake --build "$build" --target "${fuzzers[@]}" --parallel "${DROVIK_JOBS:-2}" >/dev/null

failed=0
for fuzzer in "${fuzzers[@]}"; do
    # The seeds stay as committed; what the run learns goes to a corpus of its own.
    corpus="$build/corpus/$fuzzer"
    findings="$build/findings/$fuzzer"
    mkdir -p "$corpus" "$findings"
    log="$build/$fuzzer.log"
    status=0
    "$build/fuzz/$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$findings/" \
        "$corpus" "$root/fuzz/corpus/$fuzzer" >"$log" 2>&1 || status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    if ((status == 0)); then
        echo "$fuzzer: ${runs:-?} runs in ${seconds} s, ${rate:-?} exec/s, no crash"
    else
        failed=1
        echo "$fuzzer: CRASH after ${runs:-?} runs (${rate:-?} exec/s); log: $log"
        grep -E '^(==[0-9]+==ERROR|SUMMARY|invariant broken|.*runtime error)' "$log" | head -5 || true
        grep -E 'Test unit written to' "$log" || true
    fi
done
exit "$failed"
