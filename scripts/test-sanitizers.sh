#!/usr/bin/env bash
# The test suite under the sanitizers:   scripts/test-sanitizers.sh [asan|tsan|all]
#   asan  every test, built with AddressSanitizer + UBSan (leaks included), in build-asan/
#   tsan  the threaded tests (kit, program, add-ons), built with ThreadSanitizer, in
#         build-tsan/; the only races let through are those on the pixel buffers
#         that the stream and the add-ons write while a window draws them, by design
#         (tests/hardening/tsan.supp)
# Extra arguments go to ctest.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc 2>/dev/null || echo 2)"
which="${1:-all}"
[ $# -gt 0 ] && shift

"$top/scripts/setup.sh"

build_and_test() {
  local build="$1" option="$2"
  shift 2
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVISTREL_TESTS=ON "-D$option=ON" >/dev/null
  cmake --build "$build" -j "$jobs"
  (cd "$build" && ctest --output-on-failure -j "$jobs" "$@")
}

status=0
if [ "$which" = asan ] || [ "$which" = all ]; then
  # Full stacks at each allocation: the codec libraries have no frame pointers, and
  # without them a library's one-time allocations cannot be told from our leaks. The
  # build runs programs too (the desktop entry), so the options hold for it as well.
  (
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=0:detect_stack_use_after_return=1"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    export LSAN_OPTIONS="suppressions=$top/tests/hardening/lsan.supp:print_suppressions=0"
    build_and_test "${VISTREL_ASAN_BUILD_DIR:-$top/build-asan}" VISTREL_ASAN "$@"
  ) || status=1
fi
if [ "$which" = tsan ] || [ "$which" = all ]; then
  (
    # The largest history: the suppressions match a pixel writer by its function,
    # which needs the writer's stack restored even when it wrote long ago.
    export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:history_size=7:suppressions=$top/tests/hardening/tsan.supp"
    build_and_test "${VISTREL_TSAN_BUILD_DIR:-$top/build-tsan}" VISTREL_TSAN "$@"
  ) || status=1
fi
exit $status
