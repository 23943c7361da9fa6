#!/usr/bin/env bash
# Takes the README's picture of the main window from the program itself: runs
# the real-window check (which starts the built program under its own Xvfb on
# a fresh copy of the demo collection and takes a PNG of each window) and
# copies its PNG of the main window to docs/screenshot.png.
#
#   scripts/refresh-screenshot.sh [build folder]
#
# Build first (cmake --preset default && cmake --build --preset default).
# Look at the picture before committing it.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
shots=$(mktemp -d "$build/screenshot-refresh.XXXXXX")
trap 'rm -rf "$shots"' EXIT

if ! "$here/scripts/window-check.sh" "$build" "$shots" >"$shots/window-check.log" 2>&1; then
  cat "$shots/window-check.log" >&2
  echo "the window check failed: docs/screenshot.png is left as it was" >&2
  exit 1
fi
cp "$shots/main-window.png" "$here/docs/screenshot.png"
echo "docs/screenshot.png taken from the main window on the demo collection"
