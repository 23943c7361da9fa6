#!/usr/bin/env bash
# The real-window check: starts the built front end under Xvfb on a temporary
# copy of the demo collection, finds its windows, takes a PNG of the main window
# and of each dialog, presses PLAY with a real mouse click and checks that the
# stand-in emulator ran on the staged files and that they are gone afterwards.
#
#   scripts/window-check.sh [build folder] [folder for the PNGs]
#
# Defaults: build/ and <build folder>/window-check/. QT_SCALE_FACTOR is passed
# on (QT_SCALE_FACTOR=2 checks the 200% look). Exit status 0 when every step
# passed, 1 when one failed, 77 when Xvfb or xdotool is missing (CTest: skipped).
set -uo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd) || { echo "no build folder" >&2; exit 1; }
shots=${2:-$build/window-check}
scale=${QT_SCALE_FACTOR:-1}

for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
for file in marquee tools/marquee-demo-maker tools/marquee-demo-emulator tools/marquee-grab-window; do
  [ -x "$build/$file" ] || { echo "FAIL: $build/$file is missing; build first"; exit 1; }
done

mkdir -p "$shots"
# shellcheck source=lib/real-window.sh
source "$here/scripts/lib/real-window.sh"
real_window_begin "$(mktemp -d "$build/window-check-run.XXXXXX")"

# The program reads RAGE.INI beside itself: give the copy its own folder.
program=$work/program
mkdir -p "$program" "$work/runtime"
chmod 700 "$work/runtime"
cp "$build/marquee" "$program/marquee"
if ! "$build/tools/marquee-demo-maker" "$program" "$build/tools/marquee-demo-emulator" >/dev/null; then
  echo "FAIL: the demo collection could not be made"; exit 1
fi
emulator=$program/demo/emulator

# A private X server on a free display number.
start_xvfb 1280x1024
export XDG_RUNTIME_DIR=$work/runtime
export QT_QPA_PLATFORM=xcb
export QT_SCALE_FACTOR=$scale
unset WAYLAND_DISPLAY
# A sanitizer build reports the D-Bus library's own leak at exit: suppress that one only.
export LSAN_OPTIONS="suppressions=$here/tests/window/lsan-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

grab() { # grab <window id> <name>
  sleep 0.5 # let the window paint
  if "$build/tools/marquee-grab-window" "$1" "$shots/$2.png" 2>/dev/null; then
    pass "screenshot $shots/$2.png"
  else
    fail "screenshot of $2"
  fi
}

(cd "$program" && MARQUEE_DEMO_RECORD=$work/standin.txt MARQUEE_DEMO_SECONDS=30 exec ./marquee) \
  >"$work/marquee.log" 2>&1 &
app_pid=$!

if main=$(wait_window '^MARQUEE V1\.0$' 20); then
  pass "the main window \"MARQUEE V1.0\" is shown"
else
  fail "no window \"MARQUEE V1.0\""; cat "$work/marquee.log"; exit 1
fi
grab "$main" main-window
# The menu entry's StartupWMClass must be the window's class, or the desktop cannot match the two
# (xdotool compares without regard to letter case; the install check holds the exact spelling).
wm_class=$(sed -n 's/^StartupWMClass=//p' "$here/cmake/marquee.desktop.in")
if [ -n "$wm_class" ] && xdotool search --onlyvisible --class "^$wm_class\$" 2>/dev/null | grep -qx "$main"; then
  pass "the main window's class is the menu entry's StartupWMClass \"$wm_class\""
else
  fail "the main window's class is not the menu entry's StartupWMClass \"$wm_class\""
fi

# CHANGE DIRECTORY: the setup dialog, and its browse dialog.
click_button "$main" 5880 3480
if setup=$(wait_window '^SETTING RAGE$' 5); then
  pass "CHANGE DIRECTORY opens \"SETTING RAGE\""
  grab "$setup" setup-dialog
  click_button "$setup" 3480 360
  if browse=$(wait_window '^FIND DIRECTORY$' 5); then
    pass "FIND DIRECTORY opens the browse dialog"
    grab "$browse" browse-dialog
    click_button "$browse" 3720 3120
    wait_gone "$browse" 5 && pass "CANCEL closes the browse dialog" || fail "the browse dialog stays open"
  else
    fail "FIND DIRECTORY opens no browse dialog"
  fi
  click_button "$setup" 3480 3120
  wait_gone "$setup" 5 && pass "CANCEL MODIFY closes \"SETTING RAGE\"" || fail "\"SETTING RAGE\" stays open"
else
  fail "CHANGE DIRECTORY opens no \"SETTING RAGE\""
fi

# SELECT IMAGE: the browse dialog in screenshot mode.
click_button "$main" 6840 3480
if shot=$(wait_window '^FIND SCREENSHOT$' 5); then
  pass "SELECT IMAGE opens \"FIND SCREENSHOT\""
  grab "$shot" screenshot-dialog
  click_button "$shot" 3720 3120
  wait_gone "$shot" 5 && pass "CANCEL closes \"FIND SCREENSHOT\"" || fail "\"FIND SCREENSHOT\" stays open"
else
  fail "SELECT IMAGE opens no \"FIND SCREENSHOT\""
fi

# PLAY GAME on the first game, ASTROMINER: staged, shown by the stand-in, cleaned up.
click_button "$main" 4920 3480
if standin=$(wait_window '^RAGE stand-in - astrominer$' 10); then
  pass "PLAY GAME starts the stand-in emulator for astrominer"
  grab "$standin" standin-emulator
  if grep -qx 'file=astrominer.p1' "$work/standin.txt" 2>/dev/null \
     && grep -qx 'file=astrominer.gfx' "$work/standin.txt"; then
    pass "the stand-in found the extracted files in its staging folder"
  else
    fail "the stand-in did not find the extracted files: $(cat "$work/standin.txt" 2>/dev/null)"
  fi
  grep -q '^switches=-d320x240 -a -n -v$' "$work/standin.txt" \
    && pass "the saved options of ASTROMINER reach the emulator as switches" \
    || fail "unexpected switches: $(grep '^switches=' "$work/standin.txt")"
  # The stand-in stays 30 s unless closed: a click on it closes it at once.
  xdotool mousemove --window "$standin" 50 50 click 1
  if wait_gone "$standin" 5; then
    sleep 1
    left=$(find "$emulator/ASTROMINER" -mindepth 1 2>/dev/null)
    if [ -z "$left" ] && [ ! -e "$emulator/Tmp.txt" ]; then
      pass "the extracted files and the listing are gone after the emulator ended"
    else
      fail "left behind after the emulator ended: $left $( [ -e "$emulator/Tmp.txt" ] && echo Tmp.txt)"
    fi
  else
    fail "the stand-in emulator did not end"
  fi
else
  fail "PLAY GAME starts no stand-in emulator"
fi

# A second start, closed from the keyboard this time.
rm -f "$work/standin.txt"
click_button "$main" 4920 3480
if standin=$(wait_window '^RAGE stand-in - astrominer$' 10); then
  xdotool windowfocus --sync "$standin" 2>/dev/null
  xdotool mousemove --window "$standin" 50 50 key space
  wait_gone "$standin" 5 && pass "a key press closes the stand-in, and PLAY works a second time" \
    || fail "the stand-in stays open after a key press"
else
  fail "the second PLAY GAME starts no stand-in emulator"
fi
sleep 1

# EXIT ends the program.
click_button "$main" 6840 4800
for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app_pid" 2>/dev/null; then
  fail "EXIT does not end the program"
else
  wait "$app_pid"
  status=$?
  app_pid=""
  if [ "$status" -eq 0 ]; then
    pass "EXIT ends the program"
  else
    fail "the program ended with status $status after EXIT"
  fi
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures step(s) failed; the program's output:"; cat "$work/marquee.log"
  exit 1
fi
echo "all steps passed"
exit 0
