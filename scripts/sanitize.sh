#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into build-sanitize/ and
# runs the unit, widget and real-window tests there; any finding fails its test. Extra arguments
# go to ctest (e.g. -R api).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${DROVIK_SANITIZE_BUILD_DIR:-$root/build-sanitize}"

"$root/scripts/setup"
# A release build (Qt's own assertions off, as in the product) at -O1 with line tables only:
# what the sanitizers need for exact reports, at a fraction of the compile time of -O2 -g.
DROVIK_BUILD_DIR="$build" DROVIK_BUILD_TYPE=RelWithDebInfo "$root/scripts/build.sh" \
    -DDROVIK_SANITIZE=ON -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"

# Leaks are checked too, at each test's exit; the real keychain test runs as well. The one
# suppressed finding lies in Qt's own headers (see the file).
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$root/tests/support/ubsan.supp"
# Two runs are left out. The dev service's HTTP test registers through its real program, whose
# 600 000-round password digest (Qt's, one allocation after another) takes longer than the
# client's 5 s deadline under AddressSanitizer; the accessibility-tree run registers through the
# same program and so meets that deadline too (seen on a clean clone).
cd "$build"
ctest --output-on-failure --timeout 600 -E '^(tst_devservice_http|a11y_tree)$' "$@"
