# Sourced by the real-window checks (window-check.sh, window-manager-check.sh,
# windows/window-check.sh): their work folder, the processes they start, the
# PASS/FAIL lines, a private X server and the window helpers, in one place.
#
# After `real_window_begin <work folder>`: app_pid, wm_pid and xvfb_pid hold
# the ids of what the check started (empty for none; a check clears one once
# it has waited for that process, so no id of another process is signalled);
# at exit they are ended in that order, by id, and the work folder removed.

real_window_begin() {
  work=$1
  xvfb_pid=""
  wm_pid=""
  app_pid=""
  failures=0
  trap real_window_end EXIT
}

real_window_end() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}

pass() { echo "PASS: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# start_xvfb <width>x<height>: a private X server on a free display number,
# exported as DISPLAY; the check ends when it does not start.
start_xvfb() {
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
  export DISPLAY=":$(head -n1 "$work/display")"
}

# wait_window <name regex> [seconds]: the id of the first visible window of that name.
wait_window() {
  local id
  for _ in $(seq $((${2:-10} * 10))); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# wait_gone <window id> [seconds]: true once the window is destroyed or hidden.
wait_gone() {
  for _ in $(seq $((${2:-10} * 10))); do
    xdotool getwindowname "$1" >/dev/null 2>&1 || return 0
    xdotool search --onlyvisible --name . 2>/dev/null | grep -qx "$1" || return 0
    sleep 0.1
  done
  return 1
}

# click_button <window id> <left twips> <top twips>: a click at the centre of
# a 615x615-twip picture button, at the scale in $scale (1 when unset).
click_button() {
  local x y
  x=$(awk -v l="$2" -v s="${scale:-1}" 'BEGIN { printf "%d", (l / 15 + 20) * s }')
  y=$(awk -v t="$3" -v s="${scale:-1}" 'BEGIN { printf "%d", (t / 15 + 20) * s }')
  xdotool mousemove --window "$1" "$x" "$y" click 1
}
