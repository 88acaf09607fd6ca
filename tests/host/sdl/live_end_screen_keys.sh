#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# At the end screen in the window the host's own keys keep their meaning and
# a modifier alone does nothing: Shift, Alt+Enter (full screen, and back)
# and Ctrl+F5 (a screenshot) leave the program running, and then a key ends
# it with exit code 0; Ctrl+C and Ctrl+Break are a break, exit code 255.
# Each key goes to the window once the window manager has it and the focus
# is on it, and a full-screen change counts once the manager reports it.
# Exit code 77 (skipped) where the X tools or the window manager are missing.
set -uo pipefail
intro="$(realpath "$1")"
helpers="$(dirname "$(realpath "$0")")/end_screen.sh"
x_session="$(dirname "$(realpath "$0")")/x_session.sh"
export x_session  # for the script inside xvfb-run too
source "$x_session"
need_tools xvfb-run xdotool xprop import compare openbox
enter_work_dir

cat >inside.sh <<'INSIDE'
#!/usr/bin/env bash
set -u
source "$x_session"
intro="$1"
source "$2"
make_end_screen_reference "$intro" || { echo "FAIL: no reference end screen"; exit 1; }
start_window_manager || { echo "FAIL: no window manager"; exit 1; }
export SDL_AUDIODRIVER=dummy

# Each case: the keys pressed one after another at the end screen (the
# program must still run after each), the key that ends it, the exit code.
cases=(
  "shift alt+Return alt+Return ctrl+F5 Control_R|space|0"
  "|ctrl+c|255"
  "|ctrl+Pause|255"
)
geometry() { xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: //p'; }
screen="$(xdotool getdisplaygeometry | tr ' ' x)"
# "full WxH" or "windowed WxH": the window's state as the window manager
# records it, and its size.
window_state() {
  local state=windowed
  xprop -id "$window" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_FULLSCREEN && state=full
  echo "$state $(geometry "$window")"
}
# Until the manager holds the window full screen over the whole display (1)
# or back at its own size (0); the state it was left in, should the program
# end or 30 s pass first (far beyond the manager's time under any load).
await_fullscreen() {
  local _ now want="windowed $windowed"
  [ "$1" = 1 ] && want="full $screen"
  for _ in $(seq 600); do
    now="$(window_state)"
    [ "$now" = "$want" ] && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "$now, not $want"
  return 1
}
# The next screenshot's file, unless the program ends or 30 s pass first.
await_screenshot() {
  local _ name
  name="$(printf 'intro-%03d.png' "$shots")"
  for _ in $(seq 600); do
    [ -e "$name" ] && { shots=$((shots + 1)); return 0; }
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}
status=0
for c in "${cases[@]}"; do
  IFS='|' read -r keys last code <<<"$c"
  fail() { echo "FAIL ($keys $last): $*"; status=1; case_ok=0; }
  case_ok=1
  rm -f intro-*.png
  shots=0
  "$intro" --esc-after-frames 1 >stdout.txt 2>stderr.txt &
  pid=$!
  window="$(find_window "$pid")" || { fail "no window"; wait "$pid"; continue; }
  if ! wait_for_end_screen "$window" 60; then
    fail "the end screen did not show"; kill "$pid"; wait "$pid"; continue
  fi
  windowed="$(geometry "$window")" fullscreen=0
  # Each key's effect is waited for; a key with none to see is followed by a
  # screenshot, which the program takes only if it went on.
  for key in $keys; do
    focus_window "$window" "$pid" || { fail "ended before $key"; break; }
    xdotool key --window "$window" "$key"
    case "$key" in
      alt+Return)
        fullscreen=$((1 - fullscreen))
        now="$(await_fullscreen $fullscreen)" ||
          fail "Alt+Enter left the window $now"
        ;;
      ctrl+F5) await_screenshot || fail "no screenshot" ;;
      *)
        xdotool key --window "$window" ctrl+F5
        await_screenshot || fail "no screenshot after $key"
        ;;
    esac
    kill -0 "$pid" 2>/dev/null || { fail "ended after $key"; break; }
  done
  focus_window "$window" "$pid" && xdotool key --window "$window" "$last"
  for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    fail "still running after $last"; kill "$pid"
  fi
  wait "$pid"
  got=$?
  [ "$got" = "$code" ] || fail "exit code $got, not $code"
  [ "$case_ok" = 1 ] && echo "ok ($keys $last): exit code $got"
done
exit $status
INSIDE
chmod +x inside.sh
timeout 170 xvfb-run -a -s "-screen 0 1280x1024x24" ./inside.sh "$intro" "$helpers"
