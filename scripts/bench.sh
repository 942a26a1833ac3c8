#!/usr/bin/env bash
# Benchmarks, in release mode, in their own build folder (build-bench/ unless
# VISTREL_BENCH_BUILD_DIR says otherwise). Not part of the test run.
#
#   scripts/bench.sh [JOB]     Vistrel side by side with the peers: one table
#                              (JOB, e.g. "decode", "encode", "dither", "open", "loadpath",
#                              "memory", "startup", "firstrows", "huge" or "zoom", runs only that job;
#                              several, comma-separated, run those: "startup,firstrows,huge")
#   scripts/bench.sh micro [ARGS]   every Google Benchmark micro-benchmark of bench/,
#                              ARGS passed to each (e.g. --benchmark_filter=Dither)
#
# The table installs the peers it compares with from Debian (libjpeg-turbo-progs,
# imagemagick, libvips-tools, netpbm, webp, feh, nsxiv, time; libmagickwand-dev for
# the scaled-drawing figures beside ImageMagick's resize), makes its own
# deterministic pictures once (in build-bench/bench/pictures) and runs start-up
# under a private Xvfb. The real-window jobs (start-up, memory at start-up, first
# rows on screen) launch each viewer as a user would and watch its window through
# the DAMAGE extension (libxdamage-dev, for the watching client).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${VISTREL_BENCH_BUILD_DIR:-$top/build-bench}"
jobs="$(nproc 2>/dev/null || echo 2)"

peers=(libjpeg-turbo-progs imagemagick libvips-tools netpbm webp feh nsxiv time xvfb libmagickwand-dev libxdamage-dev)

install_peers() {
  local missing=() p sudo=""
  for p in "${peers[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  if ! $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"; then
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

build_benchmarks() {
  "$top/scripts/setup.sh"
  mkdir -p "$build"
  local log="$build/bench-build.log"
  if ! { cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVISTREL_BENCH=ON -DVISTREL_TESTS=OFF &&
         cmake --build "$build" -j "$jobs"; } >"$log" 2>&1; then
    tail -n 30 "$log"
    echo "The build failed; its whole output is in $log" >&2
    exit 1
  fi
}

xvfb_pid=""
stop_xvfb() { if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi; }

# A private X server for start-up; DISPLAY points at it.
start_xvfb() {
  local n
  for n in $(seq 90 120); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
  done
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  trap stop_xvfb EXIT
  for _ in $(seq 100); do
    [ -e "/tmp/.X11-unix/X$n" ] && break
    sleep 0.05
  done
  export DISPLAY=":$n"
}

machine() {
  echo "Measured $(date -u '+%Y-%m-%d %H:%M UTC') on $(nproc) processors," \
    "$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')," \
    "$(awk '/MemTotal/ {printf "%.0f GiB", $2 / 1048576}' /proc/meminfo) memory," \
    "load average $(cut -d' ' -f1-3 /proc/loadavg) at the start."
}

run_table() {
  install_peers
  build_benchmarks
  local bench="$build/bench"
  mkdir -p "$bench/scratch"
  echo "Making the pictures (once) ..."
  "$bench/vistrel_peers" pictures "$bench/pictures" >/dev/null
  start_xvfb
  machine | tee "$bench/peers-table.md"
  echo | tee -a "$bench/peers-table.md"
  local status=0
  "$bench/vistrel_peers" table "$bench/pictures" "$bench/scratch" "$build/bin/vistrel" "$@" \
    | tee -a "$bench/peers-table.md" || status=1
  echo "The table is also in $bench/peers-table.md"
  return $status
}

run_micro() {
  build_benchmarks
  local b status=0
  for b in "$build"/bench/*_bench; do
    echo "== $(basename "$b")"
    "$b" "$@" || { echo "$(basename "$b"): a goal was missed or the run failed"; status=1; }
  done
  return $status
}

if [ "${1:-}" = "micro" ]; then
  shift
  run_micro "$@"
else
  run_table "$@"
fi
