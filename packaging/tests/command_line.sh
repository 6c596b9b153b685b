#!/usr/bin/env bash
# command_line.sh BINARY VERSION: --version, --help and --help-all answer without any display
# and exit 0; an unknown option or a stray argument is refused with a message and exit status 1;
# a start without a display, or with one that is not there, says so in one line and exits 1.
set -uo pipefail
binary="$1" version="$2"
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$binary" "$@"; }

out="$(run --version 2>&1)"; status=$?
[ "$status" -eq 0 ] && [ "$out" = "drovik $version" ] || fail "--version: status $status, '$out'"

for help in --help --help-all; do
    out="$(run "$help" 2>&1)"; status=$?
    [ "$status" -eq 0 ] && grep -q -- '--version' <<<"$out" || fail "$help: status $status, '$out'"
done

for refused in --frobnicate -x stray; do
    out="$(run "$refused" 2>&1)"; status=$?
    [ "$status" -eq 1 ] && grep -qF "'${refused##*-}'" <<<"$out" ||
        fail "$refused: status $status, '$out'"
done

runtime="$(mktemp -d)"
trap 'rm -rf "$runtime"' EXIT
for display in "" ":4711"; do
    out="$(DISPLAY="$display" XDG_RUNTIME_DIR="$runtime" env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
        "$binary" 2>&1)"; status=$?
    [ "$status" -eq 1 ] && [ "$(wc -l <<<"$out")" -eq 1 ] && grep -q 'no display found' <<<"$out" ||
        fail "start with DISPLAY='$display': status $status, '$out'"
done

((failed == 0)) && echo "PASS: --version, --help, --help-all, refused arguments and no display"
exit "$failed"
