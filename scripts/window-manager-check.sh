#!/usr/bin/env bash
# The keyboard and the window frames on a real X server, with and without a
# window manager:
#
#   scripts/window-manager-check.sh [build folder] [none|openbox]
#
# none (a cabinet: a bare X server): the keyboard reaches the main window
# after a dialog, a box or the emulator's window closed, with the pointer
# far away from it (no click gives the focus).
# openbox: the same, and each window's client area is centred on the screen
# and its frame offers neither minimise nor maximise.
# Exit status 0 when every step passed, 1 when one failed, 77 when Xvfb,
# xdotool, xprop or the window manager is missing (CTest: skipped).
set -uo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd) || { echo "no build folder" >&2; exit 1; }
manager=${2:-none}

tools=(Xvfb xdotool xprop xwininfo)
[ "$manager" = none ] || tools+=("$manager")
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
for file in marquee tools/marquee-demo-maker tools/marquee-demo-emulator; do
  [ -x "$build/$file" ] || { echo "FAIL: $build/$file is missing; build first"; exit 1; }
done

# shellcheck source=lib/real-window.sh
source "$here/scripts/lib/real-window.sh"
real_window_begin "$(mktemp -d "$build/window-manager-check.XXXXXX")"

program=$work/program
mkdir -p "$program" "$work/runtime" "$work/home"
chmod 700 "$work/runtime"
cp "$build/marquee" "$program/marquee"
if ! "$build/tools/marquee-demo-maker" "$program" "$build/tools/marquee-demo-emulator" >/dev/null; then
  echo "FAIL: the demo collection could not be made"; exit 1
fi

width=1280
height=1024
start_xvfb "${width}x${height}"
export XDG_RUNTIME_DIR=$work/runtime
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY QT_SCALE_FACTOR
export LSAN_OPTIONS="suppressions=$here/tests/window/lsan-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

if [ "$manager" = openbox ]; then
  # Its own configuration folder, so that no user's settings take part.
  HOME=$work/home openbox >"$work/wm.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' \
    || { echo "FAIL: openbox did not start"; cat "$work/wm.log"; exit 1; }
fi

has_focus() { # has_focus <window id> [seconds]: the X focus is on that window
  for _ in $(seq $((${2:-3} * 10))); do
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
pointer_away() { xdotool mousemove 0 0; }
focus_back() { # focus_back <window id> <what closed>
  if has_focus "$1"; then
    pass "the focus is back on the window after $2"
  else
    fail "after $2 the focus is on $(xdotool getwindowfocus 2>/dev/null), not on window $1"
  fi
}
centred() { # centred <window id> <name>: its client area is centred on the screen
  local x y w h
  eval "$(xwininfo -id "$1" | awk '/Absolute upper-left X/{print "x=" $4} /Absolute upper-left Y/{print "y=" $4}
                                   /^  Width/{print "w=" $2} /^  Height/{print "h=" $2}')"
  local dx=$((2 * x + w - width)) dy=$((2 * y + h - height))
  if [ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ]; then
    pass "$2 is centred (client area ${w}x${h} at $x,$y)"
  else
    fail "$2 is not centred: client area ${w}x${h} at $x,$y on a ${width}x${height} screen"
  fi
}
no_window_buttons() { # no_window_buttons <window id> <name>
  local actions
  actions=$(xprop -id "$1" _NET_WM_ALLOWED_ACTIONS 2>/dev/null)
  if echo "$actions" | grep -q '_NET_WM_ACTION_MOVE' && ! echo "$actions" | grep -Eq 'MINIMIZE|MAXIMIZE'; then
    pass "$2 offers neither minimise nor maximise"
  else
    fail "$2: the window manager offers $actions"
  fi
}
standin_runs() { wait_window '^RAGE stand-in - astrominer$' "${1:-10}"; }
runs_ended() { # runs_ended <count>: the launch log holds that many end lines (the clean-up is over)
  for _ in $(seq 200); do
    [ "$(grep -c '^marquee.launch: end ' "$work/marquee.log")" -ge "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

(cd "$program" && MARQUEE_DEMO_SECONDS=30 exec ./marquee) >"$work/marquee.log" 2>&1 &
app_pid=$!
main=$(wait_window '^MARQUEE V1\.0$' 60) || { echo "FAIL: no window \"MARQUEE V1.0\""; cat "$work/marquee.log"; exit 1; }
has_focus "$main" 5 && pass "the main window has the focus when it opens" \
  || fail "the main window does not have the focus when it opens"
if [ "$manager" != none ]; then
  centred "$main" "the main window"
  no_window_buttons "$main" "the main window"
fi

# SETTING RAGE, and the browse dialog over it.
click_button "$main" 5880 3480
if setup=$(wait_window '^SETTING RAGE$' 5); then
  if [ "$manager" != none ]; then
    centred "$setup" "SETTING RAGE"
    no_window_buttons "$setup" "SETTING RAGE"
  fi
  click_button "$setup" 3480 360
  if browse=$(wait_window '^FIND DIRECTORY$' 5); then
    if [ "$manager" != none ]; then
      centred "$browse" "FIND DIRECTORY"
      no_window_buttons "$browse" "FIND DIRECTORY"
    fi
    click_button "$browse" 3720 3120
    wait_gone "$browse" 5
    pointer_away
    focus_back "$setup" "FIND DIRECTORY closed over SETTING RAGE"
  else
    fail "FIND DIRECTORY opens no browse dialog"
  fi
  click_button "$setup" 3480 3120
  wait_gone "$setup" 5
  pointer_away
  focus_back "$main" "SETTING RAGE closed"
else
  fail "CHANGE DIRECTORY opens no \"SETTING RAGE\""
fi

# The keyboard alone starts the game now: Enter on the selected game.
pointer_away
xdotool key Return
if standin=$(standin_runs 10); then
  pass "Enter starts the game after the dialog, the pointer away"
  # A second PLAY while it runs asks first: a box, closed with Escape. The
  # emulator's window may lie over PLAY (a window manager places it where it
  # likes), and a click on it would end the emulator: the main window goes
  # on top first.
  xdotool windowraise "$main" 2>/dev/null
  sleep 0.5
  click_button "$main" 4920 3480
  if box=$(wait_window '^!!WARNING!!$' 5); then
    has_focus "$box" 3 || xdotool windowfocus "$box" 2>/dev/null
    pointer_away
    xdotool key Escape
    wait_gone "$box" 5
    focus_back "$main" "the question box closed"
  else
    fail "a second PLAY during the run asks nothing"
  fi
  # The stand-in closes on a key press of its own.
  xdotool windowfocus "$standin" 2>/dev/null
  xdotool key --window "$standin" space
  if wait_gone "$standin" 5 && runs_ended 1; then
    pointer_away
    focus_back "$main" "the emulator's window closed"
    xdotool key Return
    if standin=$(standin_runs 10); then
      pass "Enter starts the game again after the emulator's end"
      xdotool mousemove --window "$standin" 50 50 click 1
      wait_gone "$standin" 5
    else
      fail "Enter does not start the game after the emulator's end"
    fi
  else
    fail "the stand-in emulator did not end"
  fi
else
  fail "Enter does not start the game after the dialog closed (focus on $(xdotool getwindowfocus 2>/dev/null))"
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures step(s) failed; the program's output:"; cat "$work/marquee.log"
  exit 1
fi
echo "all steps passed"
exit 0
