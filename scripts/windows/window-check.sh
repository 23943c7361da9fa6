#!/usr/bin/env bash
# The real-window check of the Windows package under Wine: unzips the package
# into a program folder of its own, gives it a small collection whose
# Rage.exe is the Windows stand-in, starts marquee.exe under Wine on a
# private Xvfb, finds "MARQUEE V1.0", takes its picture, presses PLAY with a
# real mouse click and checks that the stand-in ran on the staged files and
# that they are gone afterwards.
#
#   scripts/windows/window-check.sh [build folder] [folder for the PNGs]
#
# Defaults: build-windows/ and <build folder>/window-check/. The package is
# made first when it is missing. Exit status 0 when every step passed, 1 when
# one failed, 77 when Xvfb, xdotool or Wine is missing (CTest: skipped).
set -uo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$repo/build-windows}" && pwd) || { echo "no build folder" >&2; exit 1; }
shots=${2:-$build/window-check}
wine_run=$repo/scripts/windows/wine-run.sh

for tool in Xvfb xdotool unzip zip; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
command -v wine64 >/dev/null || [ -x /usr/lib/wine/wine64 ] || { echo "SKIP: wine64 is not installed"; exit 77; }
for file in marquee_standin.exe tools/marquee-grab-window.exe; do
  [ -f "$build/$file" ] || { echo "FAIL: $build/$file is missing; build first"; exit 1; }
done
package=$(bash "$repo/scripts/windows/package.sh" "$build") || { echo "FAIL: no package"; exit 1; }

mkdir -p "$shots"
# shellcheck source=../lib/real-window.sh
source "$repo/scripts/lib/real-window.sh"
real_window_begin "$(mktemp -d "$build/window-check-run.XXXXXX")"
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# The package, unzipped as a user would, and a collection of one game.
unzip -q "$package" -d "$work" || { echo "FAIL: the package does not unzip"; exit 1; }
program=$work/MARQUEE
emulator=$work/rage
mkdir -p "$emulator/ASTRO" "$work/roms" "$work/shots"
cp "$build/marquee_standin.exe" "$emulator/Rage.exe"
printf 'MARQUEE_STANDIN_SLEEP_MS=3000\r\n' >"$emulator/Rage.control"
printf 'first program file\n' >"$work/astro.p1"
printf 'graphics\n' >"$work/astro.gfx"
(cd "$work" && zip -q roms/ASTRO.zip astro.p1 astro.gfx && rm astro.p1 astro.gfx)
printf '[Path]\r\nRage=%s\\\r\nRoms=%s\\\r\nBmp=%s\\\r\n' \
  "$(windows_path "$emulator")" "$(windows_path "$work/roms")" "$(windows_path "$work/shots")" >"$program/RAGE.INI"

# A private X server on a free display number.
start_xvfb 1280x1024
unset QT_QPA_PLATFORM WAYLAND_DISPLAY


# The package's own DLLs only: nothing from the build's library path.
(cd "$program" && MARQUEE_WINE_BARE=1 exec "$wine_run" marquee.exe) >"$work/marquee.log" 2>&1 &
app_pid=$!

if main=$(wait_window '^MARQUEE V1\.0$' 60); then
  pass "the main window \"MARQUEE V1.0\" is shown"
else
  fail "no window \"MARQUEE V1.0\""; cat "$work/marquee.log"; exit 1
fi
sleep 1 # let the window paint
if (cd "$build/tools" && "$wine_run" marquee-grab-window.exe "MARQUEE V1.0" "$(windows_path "$shots/main-window.png")") \
     >"$work/grab.log" 2>&1 && [ -s "$shots/main-window.png" ]; then
  pass "screenshot $shots/main-window.png"
else
  fail "screenshot of the main window: $(cat "$work/grab.log")"
fi

# PLAY GAME: the centre of the 615 x 615-twip button at (4920, 3480) twips,
# 15 twips a pixel, in the window's client area.
rm -f "$emulator/Rage.report"
xdotool mousemove --window "$main" $((4920 / 15 + 20)) $((3480 / 15 + 20)) click 1
for _ in $(seq 200); do [ -s "$emulator/Rage.report" ] && break; sleep 0.1; done
if [ -s "$emulator/Rage.report" ]; then
  pass "PLAY started the stand-in: $(grep '^line ' "$emulator/Rage.report")"
  if grep -qx 'entry ASTRO/astro.p1' "$emulator/Rage.report" && grep -qx 'entry ASTRO/astro.gfx' "$emulator/Rage.report"; then
    pass "the stand-in ran on the staged files"
  else
    fail "the stand-in did not find the staged files: $(cat "$emulator/Rage.report")"
  fi
  grep -qx 'show 1' "$emulator/Rage.report" && pass "started as a normal window (style 1)" \
    || fail "window style: $(grep '^show ' "$emulator/Rage.report")"
  gone=0
  for _ in $(seq 150); do
    if [ ! -e "$emulator/ASTRO/astro.p1" ] && [ ! -e "$emulator/ASTRO/astro.gfx" ]; then gone=1; break; fi
    sleep 0.1
  done
  [ "$gone" = 1 ] && [ -d "$emulator/ASTRO" ] && pass "the staged files are gone after the run; the game's folder stays" \
    || fail "left after the run: $(ls -A "$emulator/ASTRO")"
else
  fail "PLAY started no stand-in"; cat "$work/marquee.log"
fi

echo "$failures step(s) failed"
[ "$failures" -eq 0 ]
