#!/usr/bin/env bash
# Installs what is missing, builds Vistrel and opens it on the pictures given
# (with none, it shows its open panel).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${VISTREL_BUILD_DIR:-$top/build}"

"$top/scripts/setup.sh"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
exec "$build/bin/vistrel" "$@"
