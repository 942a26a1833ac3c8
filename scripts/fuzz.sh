#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UBSan) and runs
# them:   scripts/fuzz.sh <target|all>... <seconds>
# A target is named without its prefix (message_unflatten, stream_writes,
# stream_dither, png_read, png_write, ...); "all" runs every one. FUZZ_JOBS (8) run at
# a time, each for the given seconds. Each keeps its corpus in <build>/corpus/<target> (seeded from the test
# pictures, the hostile-file fixtures and the past crashers) and puts what it finds
# in <build>/artifacts/<target>; a crash makes the script fail. FUZZ_NO_BUILD=1 runs
# the targets as they were last built; FUZZ_KEEP_GOING=1 goes on fuzzing after a
# crash (libFuzzer's fork mode), to find more than the first. A crash becomes a
# fixture in tests/hardening/crashers/<target>/, which the test suite replays.
# FUZZ_FORKS=N runs N processes of each target at once (libFuzzer's fork mode,
# stopping at the first fault), for fast targets that should reach more executions.
# The readers' inputs are at most FUZZ_MAX_LEN bytes (4096): small pictures decode
# fast, so the fuzzer tries many more of them. After a clean run the corpus is
# merged down (-merge=1) to the inputs that still add coverage, so it stays small.
# The table at the end gives each target's executions and executions a second.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
# FUZZ_SANITIZERS=undefined builds the targets without AddressSanitizer (in a folder
# of their own), for a library too slow under it to reach many executions.
sanitizers="${FUZZ_SANITIZERS:-address,undefined}"
default_build="$top/build-fuzz"
[ "$sanitizers" = "address,undefined" ] || default_build="$top/build-fuzz-${sanitizers//,/-}"
build="${VISTREL_FUZZ_BUILD_DIR:-$default_build}"
jobs="${FUZZ_JOBS:-8}"
build_jobs="${FUZZ_BUILD_JOBS:-4}"
reader_max_len="${FUZZ_MAX_LEN:-4096}"

if [ $# -lt 2 ] || ! [[ "${!#}" =~ ^[0-9]+$ ]]; then
  echo "usage: $0 <target|all>... <seconds>" >&2
  exit 2
fi
seconds="${!#}"
wanted=("${@:1:$#-1}")

# clang and its fuzzer runtime are needed only here, so the normal set-up leaves them out.
fuzz_packages=(clang-14 libclang-rt-14-dev)
"$top/scripts/setup.sh"
missing=()
for p in "${fuzz_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" \
    || { $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive \
         $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"; }
fi

build_targets() {
  local flags="-fsanitize=$sanitizers,fuzzer-no-link -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
  CC=clang-14 CXX=clang++-14 cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVISTREL_FUZZ=ON -DVISTREL_TESTS=OFF -DVISTREL_FUZZ_SANITIZERS="$sanitizers" \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
  if [ "${wanted[*]}" = all ]; then
    cmake --build "$build" -j "$build_jobs" --target fuzz_all
  else
    cmake --build "$build" -j "$build_jobs" --target "${wanted[@]/#/fuzz_}"
  fi
}
[ -n "${FUZZ_NO_BUILD:-}" ] || build_targets

if [ "${wanted[*]}" = all ]; then
  targets=()
  for exe in "$build"/fuzz/fuzz_*; do targets+=("$(basename "$exe" | sed 's/^fuzz_//')"); done
else
  targets=("${wanted[@]}")
fi

# Seeds of a target: pictures of its format, and every crasher it ever had.
seeds_of() {
  local target="$1" format="${1%_*}"
  local data="$top/tests/testdata" hardening="$top/tests/hardening"
  case "$target" in
    png_read) echo "$data/pngsuite" "$data/pngtests" ;;
    bmp_read) echo "$data/bmpsuite/g" "$data/bmpsuite/q" "$data/bmpsuite/b" "$data/bmpsuite/x" ;;
    # Most camera raw formats are TIFF inside.
    cameraraw_read) echo "$hardening/pictures/tiff" ;;
  esac
  case "$target" in
    *_read) [ -d "$hardening/pictures/$format" ] && echo "$hardening/pictures/$format" ;;
  esac
  [ -d "$hardening/seeds/$target" ] && echo "$hardening/seeds/$target"
  [ -d "$hardening/crashers/$target" ] && echo "$hardening/crashers/$target"
  return 0
}

# Options of a target beyond those of every run. The readers' codecs write a line to
# standard error for every fault they find in a file, which is most inputs: that
# output is dropped (the sanitizers' and the fuzzer's own reports still show).
# An execution that takes longer than its timeout is a fault: a reader's pictures are
# small, but a writer's encoders (HEVC, AV1) at their slowest settings take seconds
# for a megabyte picture under the sanitizers.
options_of() {
  case "$1" in
    *_read) echo "-max_len=$reader_max_len -close_fd_mask=2 -timeout=5" ;;
    *_write) echo "-timeout=30" ;;
    *) echo "-timeout=5" ;;
  esac
}

# A quarantine of freed memory smaller than AddressSanitizer's 256 MiB: an execution
# frees far less, and the codecs' large buffers then come back from the allocator
# instead of fresh pages (the JPEG XL reader runs twice as fast). Nor does the
# allocator give its free pages back to the system every few seconds, only to fault
# them in again.
fuzz_environment() {
  ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:quarantine_size_mb=16:allocator_release_to_os_interval_ms=-1}" LSAN_OPTIONS="suppressions=$top/tests/hardening/lsan.supp" "$@"
}

# The corpus cut down to the inputs that add coverage, seeds included.
merge_corpus() {
  local target="$1" corpus="$build/corpus/$target" merged="$build/corpus/$target.merged"
  rm -rf "$merged"
  mkdir -p "$merged"
  # shellcheck disable=SC2046
  if fuzz_environment "$build/fuzz/fuzz_$target" -merge=1 $(options_of "$target") -rss_limit_mb=2048 \
       "$merged" "$corpus" $(seeds_of "$target") >"$build/logs/$target.merge.log" 2>&1; then
    rm -rf "$corpus"
    mv "$merged" "$corpus"
  else
    rm -rf "$merged"
  fi
}

run_target() {
  local target="$1"
  local corpus="$build/corpus/$target" artifacts="$build/artifacts/$target/"
  local keep_going=()
  if [ -n "${FUZZ_KEEP_GOING:-}" ]; then
    keep_going=(-fork="${FUZZ_FORKS:-1}" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  elif [ -n "${FUZZ_FORKS:-}" ]; then
    keep_going=(-fork="$FUZZ_FORKS")
  fi
  local result=0
  mkdir -p "$corpus" "$artifacts" "$build/logs"
  # shellcheck disable=SC2046
  fuzz_environment "$build/fuzz/fuzz_$target" "$corpus" $(seeds_of "$target") $(options_of "$target") \
    -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$artifacts" "${keep_going[@]}" >"$build/logs/$target.log" 2>&1 || result=$?
  # In fork mode the crashes are counted, not fatal.
  if [ -n "${FUZZ_KEEP_GOING:-}" ]; then
    result=0
    [ -z "$(ls -A "$artifacts")" ] || result=1
  fi
  # The status goes through a file: bash forgets the status of a finished job once
  # "jobs" has reported it, so "wait" cannot be trusted to give it back.
  [ "$result" != 0 ] || merge_corpus "$target"
  echo "$result" >"$build/logs/$target.status"
}

status=0
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 1; done
  rm -f "$build/logs/$target.status"
  run_target "$target" &
done
wait
printf '%-22s %14s %9s %8s  %s\n' target executions 'exec/s' corpus result
for target in "${targets[@]}"; do
  result=ok
  if [ "$(cat "$build/logs/$target.status" 2>/dev/null)" != 0 ]; then
    result="FOUND A FAULT: see $build/logs/$target.log"
    status=1
  fi
  runs="$(grep -a -o 'stat::number_of_executed_units: *[0-9]*' "$build/logs/$target.log" | grep -o '[0-9]*$' || true)"
  # Fork mode prints its total as "#<runs>: cov: ...".
  [ -n "$runs" ] || runs="$(grep -a -o '^#[0-9]*: cov' "$build/logs/$target.log" | tail -1 | tr -dc 0-9)"
  rate="$(grep -a -o 'stat::average_exec_per_sec: *[0-9]*' "$build/logs/$target.log" | grep -o '[0-9]*$' || true)"
  # Fork mode gives no rate: its executions over the time given.
  [ -n "$rate" ] || [ -z "$runs" ] || rate=$((runs / (seconds > 0 ? seconds : 1)))
  corpus="$(find "$build/corpus/$target" -type f | wc -l)"
  printf '%-22s %14s %9s %8s  %s\n' "$target" "${runs:--}" "${rate:--}" "$corpus" "$result"
done
exit $status
