#!/usr/bin/env bash
# Configures and builds into build/ (or $DORVANE_BUILD_DIR) with Ninja and ccache: everything,
# or only $DORVANE_BUILD_TARGET when set; $DORVANE_BUILD_JOBS caps the parallel jobs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${DORVANE_BUILD_DIR:-$root/build}"
export CCACHE_BASEDIR="$root"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${DORVANE_BUILD_TYPE:-Release}" "$@"
fi
# Ninja does not rerun AUTOMOC when a globbed header is added or removed; force it
# whenever the set of headers changed since the last build.
# (A folder this checkout lacks must not stop the build.)
headers="$(cd "$root" && { find DorvaneKit Dorvane Platform DorvaneWidgets tests -name '*.h' 2>/dev/null || true; } | sort | md5sum)"
if [ "$(cat "$build/.header-list" 2>/dev/null)" != "$headers" ]; then
  find "$build" -path '*_autogen/timestamp' -delete
  echo "$headers" > "$build/.header-list"
fi
cmake --build "$build" --parallel "${DORVANE_BUILD_JOBS:-$(nproc)}" ${DORVANE_BUILD_TARGET:+--target "$DORVANE_BUILD_TARGET"}
