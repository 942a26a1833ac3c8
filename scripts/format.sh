#!/usr/bin/env bash
# Formats every C++ source of the tree with the root's .clang-format.
#   scripts/format.sh           rewrites the files in place
#   scripts/format.sh --check   lists the files that differ and fails if there are any
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t sources < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--check" ]; then
  clang-format --dry-run --Werror "${sources[@]}" 2>&1 | grep -o '^[^:]*:' | sort -u || true
  clang-format --dry-run --Werror "${sources[@]}" >/dev/null 2>&1
else
  printf '%s\n' "${sources[@]}" | xargs -P "$(nproc)" -n 20 clang-format -i
fi
