#!/usr/bin/env bash
# Installs what is missing, builds, prepares the demo collection (once) and
# starts MARQUEE on it. Everything of the demo lives inside build/:
#   build/demo/emulator/     the visible stand-in emulator as Rage.exe, one staging folder per game
#   build/demo/roms/         a dozen small game archives
#   build/demo/screenshots/  screenshots in .bmp, .gif and .jpg
#   build/RAGE.INI           the settings file beside build/marquee, pointing at the three folders
# Running it again keeps the collection and the settings as they are.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh demo
cmake --preset default
# Only what the demo runs: the program, the demo maker and the stand-in emulator
# (the test command builds everything).
cmake --build --preset default --target marquee marquee-demo-maker marquee-demo-emulator
# Without a session (a bare root shell, xvfb-run) Qt would make its runtime folder in /tmp: keep it in build/.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR=$PWD/build/runtime
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
fi
build/tools/marquee-demo-maker build build/tools/marquee-demo-emulator
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found. Start the demo on a desktop, or without one: xvfb-run -a $0" >&2
  exit 1
fi
exec build/marquee
