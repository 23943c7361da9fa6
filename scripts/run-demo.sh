#!/usr/bin/env bash
# Installs what is missing, builds, prepares the demo collection and starts MARQUEE on it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default
cmake --build --preset default
demo=build/demo
mkdir -p "$demo/emulator" "$demo/roms" "$demo/screenshots"
if [ ! -f build/RAGE.INI ]; then
  printf '[Path]\r\nRage=%s/\r\nRoms=%s/\r\nBmp=%s/\r\n' "$PWD/$demo/emulator" "$PWD/$demo/roms" "$PWD/$demo/screenshots" > build/RAGE.INI
fi
exec build/marquee
