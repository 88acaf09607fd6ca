#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A long live run in a window on a virtual X display, for its figures: the
# show with Esc pressed at SECONDS of emulated time (default 210), the end
# screen dismissed once it shows, and INTRO_LIVE_STATS's figures printed.
# The sound goes to a PulseAudio null sink, a device that keeps to the wall
# clock, where pulseaudio is installed (SDL's dummy driver paces itself by
# sleeping, and falls behind the wall clock by some per cent); else to the
# dummy driver. A silent stream keeps the sink running, as a desktop's is:
# an idle null sink takes its first samples only up to 2 s after a stream
# has begun. With IDLE_SINK=1 the sink is left idle, a device that starts
# late: the show then waits for it (sound_start_wait_ms) and no write is
# late. Not part of the test run: it takes as long as the show.
#   tests/host/sdl/long_live_run.sh build/src/host/vitreous [SECONDS] [WIDTHxHEIGHT]
# The window is 960x720 unless a size is given (then full screen on a
# display of that size).
set -uo pipefail
intro="$(realpath "$1")"
esc_at="${2:-210}"
size="${3:-}"
helpers="$(dirname "$(realpath "$0")")/end_screen.sh"
x_session="$(dirname "$(realpath "$0")")/x_session.sh"
export x_session  # for the script inside xvfb-run too
source "$x_session"
need_tools xvfb-run xdotool import compare
enter_work_dir
screen="${size:-1280x1024}"

cat >inside.sh <<'INSIDE'
#!/usr/bin/env bash
set -u
source "$x_session"
intro="$1" esc_at="$2" size="$3"
source "$4"
make_end_screen_reference "$intro" || { echo "no reference end screen"; exit 1; }
start_window_manager
export SDL_AUDIODRIVER=dummy INTRO_LIVE_STATS="$PWD/stats.tsv"
if command -v pulseaudio >/dev/null; then
  start_pulseaudio || exit 1
  # The server and its silent stream end with this script, however it ends.
  trap 'kill ${silence:-} "$pulse" 2>/dev/null; rm -rf "$end_screen_dir"' EXIT
  if [ "${IDLE_SINK:-0}" != 1 ]; then
    pacat --raw --rate=48000 --channels=1 --format=s16le --latency-msec=20 /dev/zero &
    silence=$!
    sleep 3  # past the null sink's first block: from then on it takes samples as they come
  fi
  SDL_AUDIODRIVER=pulseaudio
fi
echo "audio driver: $SDL_AUDIODRIVER"
"$intro" --esc-at "$esc_at" >stdout.txt 2>stderr.txt &
pid=$!
window="$(find_window "$pid")" || exit 1
if [ -n "$size" ]; then
  xdotool windowfocus --sync "$window" 2>/dev/null
  xdotool key --window "$window" alt+Return
fi
wait_for_end_screen "$window" $((esc_at + 60)) || echo "the end screen did not show"
while kill -0 "$pid" 2>/dev/null; do xdotool key --window "$window" space; sleep 0.5; done
wait "$pid"
echo "exit code $?"
cat stderr.txt stats.tsv
INSIDE
chmod +x inside.sh
timeout $((esc_at + 120)) xvfb-run -a -s "-screen 0 ${screen}x24" ./inside.sh "$intro" "$esc_at" "$size" "$helpers"
