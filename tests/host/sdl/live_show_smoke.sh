#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The live show in a window on a virtual X display, with SDL's dummy audio
# driver: the window opens, the show reaches the lens scene, Ctrl+F5 saves a
# screenshot of it that is not blank, Esc (held down until the end screen is
# seen, so that a slow machine cannot miss it) ends the lens, a key dismisses
# the end screen, and the program ends with exit code 0 and its one line of
# output, with the end screen left in its terminal.
# With "stalled", the intro is frozen from 1 s to 7 s after its start, as on
# a loaded machine: Ctrl+F5 and Esc go down while it is, before the lens
# scene has begun.
# Exit code 77 (skipped) where the X tools are missing.
set -uo pipefail
intro="$(realpath "$1")"
stalled="${2:-}"
helpers="$(dirname "$(realpath "$0")")/end_screen.sh"
x_session="$(dirname "$(realpath "$0")")/x_session.sh"
export x_session  # for the script inside xvfb-run too
source "$x_session"
need_tools xvfb-run xdotool identify import compare script
enter_work_dir

run="$intro"
if [ "$stalled" = stalled ]; then
  run="$work/stalled-intro"
  cat >"$run" <<STALLED
#!/usr/bin/env bash
"$intro" "\$@" &
child=\$!
sleep 1; kill -STOP \$child; : >stopped; sleep 6; kill -CONT \$child
wait \$child
STALLED
  chmod +x "$run"
fi

cat >inside.sh <<'INSIDE'
#!/usr/bin/env bash
set -u
source "$x_session"
intro="$1" run="$2"
source "$3"
make_end_screen_reference "$intro" || { echo "no reference end screen"; exit 1; }
make_lens_reference "$intro" || { echo "no reference lens scene"; exit 1; }
start_window_manager
# A terminal of its own (script's pseudo-terminal) to leave the end screen in.
export SDL_AUDIODRIVER=dummy INTRO_LIVE_STATS="$PWD/stats.tsv"
script -qec "'$run' >stdout.txt 2>stderr.txt" terminal.txt >/dev/null </dev/null &
pid=$!
window="$(find_window "$pid")" || exit 1
xdotool windowfocus --sync "$window" 2>/dev/null || true
if [ "$run" = "$intro" ]; then
  wait_for_lens_scene "$window" 30 || { echo "the lens scene did not show"; kill "$pid"; exit 1; }
else
  for _ in $(seq 200); do [ -e stopped ] && break; sleep 0.05; done
  [ -e stopped ] || { echo "the intro was not stopped"; kill "$pid"; exit 1; }
fi
xdotool key --window "$window" ctrl+F5
# The picture is taken before its file is made: once the file is there, Esc
# can no longer be in it.
for _ in $(seq 100); do [ -e intro-000.png ] && break; sleep 0.1; done
# Held down: the lens scene samples the keyboard once a frame, and a tap can
# come and go before it first looks. Strips and title slide out, the fades
# and the end-screen slide take about 3 s; then any key ends the program.
xdotool keydown --window "$window" Escape
if ! wait_for_end_screen "$window" 90; then
  echo "the end screen did not show"
  xdotool keyup --window "$window" Escape
  kill "$pid"
  exit 1
fi
xdotool keyup --window "$window" Escape
dismiss_end_screen "$pid" "$window"
echo "$?" >exit_code.txt
INSIDE
chmod +x inside.sh
timeout 150 xvfb-run -a -s "-screen 0 1280x1024x24" ./inside.sh "$intro" "$run" "$helpers"

fail() { echo "FAIL: $*"; cat stderr.txt stats.tsv 2>/dev/null; exit 1; }
[ -f exit_code.txt ] || fail "the run did not finish"
[ "$(cat exit_code.txt)" = 0 ] || fail "exit code $(cat exit_code.txt)"
[ "$(cat stdout.txt)" = "$(printf 'decrunching/initializing..\r')" ] || fail "standard output: $(od -c stdout.txt)"
[ -f intro-000.png ] || fail "no screenshot"
[ "$(identify -format '%wx%h' intro-000.png)" = 960x720 ] || fail "screenshot size"
colours="$(identify -format '%k' intro-000.png)"
[ "$colours" -ge 16 ] || fail "screenshot of the lens scene has $colours colours"
grep -q $'\e\[0;30;47m   Thanks for watching!' terminal.txt || fail "no end screen in the terminal"
leftovers="$(ls | grep -vxE 'inside.sh|stalled-intro|stopped|stdout.txt|stderr.txt|stats.tsv|exit_code.txt|intro-000.png|terminal.txt')"
[ -z "$leftovers" ] || fail "files left behind: $leftovers"
cat stats.tsv
echo "ok: $colours colours in the lens screenshot"
