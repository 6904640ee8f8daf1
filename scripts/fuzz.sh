#!/usr/bin/env bash
# Builds the fuzz targets with clang into build-fuzz/ (or $DORVANE_FUZZ_BUILD_DIR) and runs each
# for $DORVANE_FUZZ_SECONDS seconds (20), all at once; a crash, leak, slow input or memory blow-up
# fails the run. Without clang and its libFuzzer runtime it says so and does nothing.
# With --build-only it builds the targets and stops (./test builds them beside its main build).
set -euo pipefail
build_only=false
if [ "${1:-}" = --build-only ]; then
  build_only=true
  shift
fi
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${DORVANE_FUZZ_BUILD_DIR:-${DORVANE_BUILD_DIR:-$root/build}-fuzz}"
seconds="${DORVANE_FUZZ_SECONDS:-20}"
if ! command -v clang++ >/dev/null || ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, long) { return 0; }' |
    clang++ -x c++ -fsanitize=fuzzer -o /dev/null - 2>/dev/null; then
  echo "fuzz: clang with libFuzzer is not installed; the fuzz targets are skipped"
  exit 0
fi
export CCACHE_BASEDIR="$root"
# Only the libraries the targets need are built, never the widget layers or the tests.
# Line tables are all a sanitizer report needs; full debug info slows every compile and link.
# -O1, as OSS-Fuzz builds: a fifth quicker to compile than -O2 under the sanitizers, and the
# targets still run fast enough to cover their readers in their 20 s.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DDORVANE_BUILD_FUZZ=ON -DDORVANE_BUILD_TESTS=OFF -DDORVANE_BUILD_BENCH=OFF \
  -DDORVANE_FUZZ_SECONDS="$seconds" >/dev/null
cmake --build "$build" --target fuzzers --parallel "${DORVANE_JOBS:-$(nproc)}"
$build_only && exit 0
cd "$build"
ctest -L fuzz --output-on-failure --parallel "${DORVANE_JOBS:-$(nproc)}" "$@"
