#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The window taken away during the show, as another client can: its
# connection killed (xdotool windowkill, like xkill) or the window destroyed
# (windowclose). Either is a break: one line on stderr, exit code 255, and
# every output finished (the VGM's header, the recording's index against its
# frames, the WAV's sizes).
# Exit code 77 (skipped) where the X tools are missing.
set -uo pipefail
intro="$(realpath "$1")"
x_session="$(dirname "$(realpath "$0")")/x_session.sh"
export x_session  # for the script inside xvfb-run too
source "$x_session"
need_tools xvfb-run xdotool
enter_work_dir

cat >inside.sh <<'INSIDE'
#!/usr/bin/env bash
set -u
source "$x_session"
intro="$1" how="$2"
start_window_manager
SDL_AUDIODRIVER=dummy "$intro" --record rec --vgm music.vgm >stdout.txt 2>stderr.txt &
pid=$!
window="$(find_window "$pid")" || exit 1
# Well into the show: some frames recorded.
for _ in $(seq 300); do
  [ "$(ls rec 2>/dev/null | grep -c '\.png$')" -ge 20 ] && break
  sleep 0.05
done
xdotool "$how" "$window"
wait "$pid"
echo "$?" >exit_code.txt
INSIDE
chmod +x inside.sh

# Little-endian 32-bit number at a byte offset.
u32() { od -An -tu4 -j "$2" -N4 "$1" | tr -d ' '; }

status=0
for how in windowkill windowclose; do
  mkdir "$how" && cd "$how" || exit 1
  timeout 60 xvfb-run -a -s "-screen 0 1280x1024x24" ../inside.sh "$intro" "$how"
  fail() { echo "FAIL ($how): $*"; cat stderr.txt; status=1; }
  pngs=$(ls rec 2>/dev/null | grep -c '\.png$')
  if [ ! -f exit_code.txt ]; then
    fail "the run did not finish"
  elif [ "$(cat exit_code.txt)" != 255 ]; then
    fail "exit code $(cat exit_code.txt)"
  elif [ "$(wc -l <stderr.txt)" != 1 ] || ! grep -q 'the window is gone' stderr.txt; then
    fail "stderr is not the one line about the window"
  elif [ "$(head -c 4 music.vgm)" != "Vgm " ] ||
       [ "$(u32 music.vgm 4)" != $(($(stat -c %s music.vgm) - 4)) ]; then
    fail "music.vgm is not finished ($(stat -c %s music.vgm) bytes)"
  elif [ "$pngs" -lt 10 ] || [ "$(wc -l <rec/frames.tsv)" != "$pngs" ]; then
    fail "rec/frames.tsv has $(wc -l <rec/frames.tsv) lines for $pngs frames"
  elif [ "$(u32 rec/music.wav 4)" != $(($(stat -c %s rec/music.wav) - 8)) ] ||
       [ "$(u32 rec/music.wav 40)" != $(($(stat -c %s rec/music.wav) - 44)) ]; then
    fail "rec/music.wav's sizes do not match the file"
  else
    echo "ok ($how): exit 255, $pngs frames, $(stat -c %s music.vgm) bytes of VGM"
  fi
  cd ..
done
exit $status
