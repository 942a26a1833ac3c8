#!/usr/bin/env bash
# Installs what is missing, builds Vistrel and opens it on the pictures given
# (with none, it shows its open panel). Only what running needs is built, without
# the tests, in a build folder of its own (build-run/ unless VISTREL_RUN_BUILD_DIR
# says otherwise), so it never rebuilds the test command's build/ nor is slowed by it.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${VISTREL_RUN_BUILD_DIR:-$top/build-run}"

"$top/scripts/setup.sh"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVISTREL_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
exec "$build/bin/vistrel" "$@"
