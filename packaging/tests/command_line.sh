#!/usr/bin/env bash
# command_line.sh BINARY VERSION: --version, --help and --help-all answer without any display
# and exit 0; an unknown option or a stray argument is refused with a message and exit status 1.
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

((failed == 0)) && echo "PASS: --version, --help, --help-all and refused arguments"
exit "$failed"
