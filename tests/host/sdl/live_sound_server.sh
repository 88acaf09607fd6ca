#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The window's show and hscplay on a PulseAudio server of their own, by the
# runs' own figures (INTRO_LIVE_STATS):
# - an idle null sink, a device that starts late (its server may ask for a
#   first buffer at once and then for nothing until the sink wakes up):
#   several runs one after the other on the same server, each waits for it
#   and none has a late register write; the last one loses its server in
#   the middle of the show (SIGSTOP), and its end does not wait on it;
#   hscplay too plays there, run after run, without a late write;
# - the server stopped (SIGSTOP), a device that never answers: the show
#   starts silent within the promised 3 s and says so in one line, a break
#   (SIGTERM, Alt+F4) during the wait ends the run at once, before the show
#   has started, and hscplay says "no sound" after the same 3 s, exit 1.
# Exit code 77 (skipped) where pulseaudio or the X tools are missing.
#   live_sound_server.sh INTRO HSCPLAY SONG
set -uo pipefail
intro="$(realpath "$1")"
hscplay="$(realpath "$2")"
song="$(realpath "$3")"
helpers="$(dirname "$(realpath "$0")")/end_screen.sh"
x_session="$(dirname "$(realpath "$0")")/x_session.sh"
export x_session  # for the script inside xvfb-run too
source "$x_session"
need_tools xvfb-run xdotool import compare pulseaudio
enter_work_dir

cat >inside.sh <<'INSIDE'
#!/usr/bin/env bash
set -u
source "$x_session"
intro="$1" hscplay="$2" song="$3"
source "$4"
make_lens_reference "$intro" || { echo "no reference lens scene"; exit 1; }
start_window_manager
start_pulseaudio || exit 1
trap 'kill -CONT "$pulse"; kill "$pulse"; rm -rf "$end_screen_dir"' EXIT
export SDL_AUDIODRIVER=pulseaudio
failed=0
fail() { echo "FAIL: $run: $*"; cat "$run/stderr.txt"; failed=1; }
figure() { awk -v name="$1" '$1 == name { print $2 }' "$run/stats.tsv"; }

# start_intro RUN: the intro in a directory of its own (its scratch files,
# its figures), its window in $window.
start_intro() {
  run="$1"
  mkdir "$run"
  (cd "$run" && INTRO_LIVE_STATS="$PWD/stats.tsv" exec "$intro" >stdout.txt 2>stderr.txt) &
  pid=$!
  window="$(find_window "$pid")"
}

# end_intro HOW: a break by SIGTERM or by Alt+F4 (the window manager's
# close); the exit code in $code.
end_intro() {
  if [ "$1" = alt+F4 ]; then
    xdotool windowfocus --sync "$window" 2>/dev/null
    xdotool key alt+F4
  else
    kill -TERM "$pid"
  fi
  wait "$pid"
  code=$?
}

for n in 1 2 3; do
  run="hscplay_idle$n"
  mkdir "$run"
  HSCPLAY_STATS="$run/stats.tsv" "$hscplay" --seconds 2 "$song" >"$run/stdout.txt" \
    2>"$run/stderr.txt" </dev/null
  code=$?
  [ "$code" = 0 ] || fail "exit code $code"
  [ "$(figure opl_late_writes)" = 0 ] || fail "$(figure opl_late_writes) late writes"
done

for n in 1 2 3; do
  start_intro "idle$n" || { fail "no window"; continue; }
  wait_for_lens_scene "$window" 30 || fail "the lens scene did not show"
  [ "$n" = 3 ] && kill -STOP "$pulse"  # and stays stopped for the cases below
  end_intro SIGTERM
  [ "$code" = 255 ] || fail "exit code $code"
  [ "$(figure audio_open)" = 1 ] || fail "no sound device"
  [ "$(figure opl_late_writes)" = 0 ] || fail "$(figure opl_late_writes) late writes," \
    "the device's lag at its start $(figure audio_start_lag_ms) ms"
  [ ! -s "$run/stderr.txt" ] || fail "something on stderr"
done

start_intro stopped || fail "no window"
wait_for_lens_scene "$window" 30 || fail "the lens scene did not show"
end_intro SIGTERM
[ "$code" = 255 ] || fail "exit code $code"
[ "$(cat "$run/stderr.txt")" = "vitreous: no sound (the sound device did not start within 3 s)" ] ||
  fail "not the one line about the sound"
awk -v ms="$(figure first_frame_ms)" 'BEGIN { exit !(ms > 0 && ms <= 3500) }' ||
  fail "the first frame came after $(figure first_frame_ms) ms"

# A break while the show waits for the device: no show, nothing said.
for how in SIGTERM alt+F4; do
  start_intro "break_$how" || { fail "no window"; continue; }
  end_intro "$how"
  [ "$code" = 255 ] || fail "exit code $code"
  [ "$(figure startup_clock_ms)" = -1.0 ] || fail "the show started before the break"
  [ ! -s "$run/stderr.txt" ] || fail "something on stderr"
done

run=hscplay
mkdir "$run"
"$hscplay" "$song" >"$run/stdout.txt" 2>"$run/stderr.txt" </dev/null
code=$?
[ "$code" = 1 ] || fail "exit code $code"
[ "$(cat "$run/stderr.txt")" = "hscplay: no sound (the sound device did not start within 3 s)" ] ||
  fail "not the one line about the sound"
exit "$failed"
INSIDE
chmod +x inside.sh
timeout 150 xvfb-run -a -s "-screen 0 1280x1024x24" ./inside.sh "$intro" "$hscplay" "$song" "$helpers"
