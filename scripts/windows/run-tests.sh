#!/usr/bin/env bash
# Builds the Windows target with the windows preset (into build-windows/) and
# runs its tests under Wine, the window check on the package included.
# Needs the libraries of scripts/windows/build-deps.sh in its cache.
#
#   scripts/windows/run-tests.sh
set -euo pipefail
cd "$(dirname "$0")/../.."

bash scripts/windows/install-deps.sh
cache_root=${MARQUEE_WINDOWS_DEPS:-$HOME/.cache/marquee-windows-deps}
if [ -z "${MARQUEE_WINDOWS_PREFIX:-}" ] && [ ! -e "$cache_root/current/lib/cmake/Qt6/Qt6Config.cmake" ]; then
  echo "run-tests: no cross-built libraries in $cache_root/current; run scripts/windows/build-deps.sh first" >&2
  exit 1
fi
cmake --preset windows
cmake --build --preset windows -j "${MARQUEE_WINDOWS_JOBS:-6}"
ctest --preset windows
