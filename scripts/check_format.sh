#!/usr/bin/env bash
# Fails when a C++ file of the repository differs from what clang-format (the repo's
# .clang-format) makes of it, and names each one. Extra arguments: files to check instead.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
command -v clang-format >/dev/null || "$root/scripts/setup"
if [ $# -gt 0 ]; then files=("$@"); else mapfile -t files < <(git ls-files '*.cpp' '*.h'); fi
if ! clang-format --dry-run --Werror "${files[@]}"; then
    echo "format: the files above differ from clang-format; run: clang-format -i FILE..." >&2
    exit 1
fi
echo "format: ${#files[@]} files as clang-format makes them"
