#!/usr/bin/env bash
# Installs what is missing, builds everything with the tests and runs the whole test
# suite, in build/ (unless VISTREL_BUILD_DIR says otherwise).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${VISTREL_BUILD_DIR:-$top/build}"
jobs="$(nproc 2>/dev/null || echo 2)"

"$top/scripts/setup.sh"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVISTREL_TESTS=ON >/dev/null
cmake --build "$build" -j "$jobs"
cd "$build"
# The desktop tests drive real X servers side by side with the rest; a test that
# misses a deadline on a busy machine gets one more try.
ctest --output-on-failure -j "$jobs" --repeat until-pass:2 "$@"
