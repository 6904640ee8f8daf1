#!/usr/bin/env bash
# A longer random-input run of the real app with new seeds (docs/random-input.md): builds the
# sanitized app and the test program into build-asan/ (or $DORVANE_ASAN_BUILD_DIR) as
# `./test --sanitize` does, then runs $DORVANE_RANDOM_INPUT_JOBS (2) copies side by side, each on
# displays of its own, for $DORVANE_RANDOM_INPUT_MINUTES (60) minutes of wall time. Extra arguments go to
# every copy (--actions=N, --first-seed=N). Each finding prints its actions and replay command; the
# actions of failed episodes stay in build-asan/tests/random-input/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${DORVANE_ASAN_BUILD_DIR:-$root/build-asan}"
minutes="${DORVANE_RANDOM_INPUT_MINUTES:-60}"
jobs="${DORVANE_RANDOM_INPUT_JOBS:-2}"
export DORVANE_BUILD_DIR="$build"
for target in dorvane Dorvane_Shell_RandomInputTest; do
  DORVANE_BUILD_TARGET="$target" "$root/scripts/build.sh" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release \
    -DDORVANE_SANITIZE=ON -DDORVANE_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS_RELEASE="-O1 -g1 -DNDEBUG"
done
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tests/sanitizers/lsan.supp}"
export LC_ALL=C.UTF-8
unset QT_QPA_PLATFORM
cd "$build/tests"
# Seeds new to this run, a million apart per copy so no two copies share one.
base=$(( $(date +%s) % 100000 * 10000000 ))
pids=()
for ((job = 0; job < jobs; ++job)); do
  ./Dorvane_Shell_RandomInputTest --minutes="$minutes" --first-seed=$(( base + job * 1000000 )) "$@" \
    >"random-input-$job.log" 2>&1 &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do
  wait "$pid" || status=1
done
for ((job = 0; job < jobs; ++job)); do
  grep -v '^episode: ' "random-input-$job.log" || true
done
exit $status
