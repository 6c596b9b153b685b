#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into build-sanitize/ and
# runs the tests there; any finding fails its test. Extra arguments go to ctest (e.g. -R api).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${DROVIK_SANITIZE_BUILD_DIR:-$root/build-sanitize}"

"$root/scripts/setup"
DROVIK_BUILD_DIR="$build" "$root/scripts/build.sh" -DDROVIK_SANITIZE=ON

# Leaks are checked too, at each test's exit; the real keychain test runs as well.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$build"
ctest --output-on-failure --timeout 600 "$@"
