#!/usr/bin/env bash
# At the end screen in the window the host's own keys keep their meaning and
# a modifier alone does nothing: Shift, Alt+Enter (full screen, and back)
# and Ctrl+F5 (a screenshot) leave the program running, and then a key ends
# it with exit code 0; Ctrl+C and Ctrl+Break are a break, exit code 255.
# Exit code 77 (skipped) where the X tools are missing.
set -uo pipefail
intro="$(realpath "$1")"
helpers="$(dirname "$(realpath "$0")")/end_screen.sh"
x_session="$(dirname "$(realpath "$0")")/x_session.sh"
export x_session  # for the script inside xvfb-run too
source "$x_session"
need_tools xvfb-run xdotool import compare
enter_work_dir

cat >inside.sh <<'INSIDE'
#!/usr/bin/env bash
set -u
source "$x_session"
intro="$1"
source "$2"
make_end_screen_reference "$intro" || { echo "FAIL: no reference end screen"; exit 1; }
start_window_manager
export SDL_AUDIODRIVER=dummy

# Each case: the keys pressed one after another at the end screen (the
# program must still run after each), the key that ends it, the exit code.
cases=(
  "shift alt+Return alt+Return ctrl+F5 Control_R|space|0"
  "|ctrl+c|255"
  "|ctrl+Pause|255"
)
geometry() { xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: //p'; }
# The window's geometry full screen (1) or windowed (0), within 10 s.
await_fullscreen() {
  local _ now
  for _ in $(seq 200); do
    now="$(geometry "$window")"
    if [ "$1" = 1 ]; then [ "$now" != "$windowed" ] && return 0; else [ "$now" = "$windowed" ] && return 0; fi
    sleep 0.05
  done
  echo "$now"
  return 1
}
# The next screenshot's file, within 10 s.
await_screenshot() {
  local _ name
  name="$(printf 'intro-%03d.png' "$shots")"
  for _ in $(seq 200); do
    [ -e "$name" ] && { shots=$((shots + 1)); return 0; }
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
  xdotool windowfocus --sync "$window" 2>/dev/null
  if ! wait_for_end_screen "$window" 60; then
    fail "the end screen did not show"; kill "$pid"; wait "$pid"; continue
  fi
  windowed="$(geometry "$window")" fullscreen=0
  # Each key's effect is waited for; a key with none to see is followed by a
  # screenshot, which the program takes only if it went on.
  for key in $keys; do
    xdotool key --window "$window" "$key"
    case "$key" in
      alt+Return)
        fullscreen=$((1 - fullscreen))
        now="$(await_fullscreen $fullscreen)" ||
          fail "Alt+Enter left the window at $now (windowed: $windowed)"
        ;;
      ctrl+F5) await_screenshot || fail "no screenshot" ;;
      *)
        xdotool key --window "$window" ctrl+F5
        await_screenshot || fail "no screenshot after $key"
        ;;
    esac
    kill -0 "$pid" 2>/dev/null || { fail "ended after $key"; break; }
  done
  kill -0 "$pid" 2>/dev/null && xdotool key --window "$window" "$last"
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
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
