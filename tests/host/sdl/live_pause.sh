#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Pause in the window's lens scene, for 5 s: the title says so meanwhile,
# Esc goes on (and reaches no program: the scripted Esc still ends the lens
# scene after exactly its frames), then once more, a click goes on; the run is the one it would have been
# without the pause: every recorded frame and every register write, at its
# emulated time, as a headless run's; no register write late for the sound.
# With "untimed" (a ThreadSanitizer build, whose slowdown makes writes late
# with or without a pause) the late writes are not asked.
# Exit code 77 (skipped) where the X tools are missing.
set -uo pipefail
intro="$(realpath "$1")"
timing="${2:-timed}"
helpers="$(dirname "$(realpath "$0")")/end_screen.sh"
x_session="$(dirname "$(realpath "$0")")/x_session.sh"
export x_session
source "$x_session"
need_tools xvfb-run xdotool identify import compare
enter_work_dir

lens_frames=300
"$intro" --headless --esc-after-frames "$lens_frames" --record reference --opl-log reference.log \
  >/dev/null 2>&1 || { echo "FAIL: the headless run"; exit 1; }

cat >inside.sh <<'INSIDE'
#!/usr/bin/env bash
set -u
source "$x_session"
intro="$1" lens_frames="$2"
source "$3"
make_end_screen_reference "$intro" || { echo "no reference end screen"; exit 1; }
make_lens_reference "$intro" || { echo "no reference lens scene"; exit 1; }
start_window_manager
export SDL_AUDIODRIVER=dummy INTRO_LIVE_STATS="$PWD/stats.tsv"
"$intro" --esc-after-frames "$lens_frames" --record live --opl-log live.log \
  >stdout.txt 2>stderr.txt </dev/null &
pid=$!
window="$(find_window "$pid")" || exit 1
xdotool windowfocus --sync "$window" 2>/dev/null || true
wait_for_lens_scene "$window" 30 || { echo "the lens scene did not show"; kill "$pid"; exit 1; }
# wait_title TITLE: until the window is so named (within 10 s).
wait_title() {
  local _
  for _ in $(seq 200); do
    [ "$(xdotool getwindowname "$window" 2>/dev/null)" = "$1" ] && return 0
    sleep 0.05
  done
  return 1
}
xdotool key --window "$window" Pause
wait_title "Vitreous (paused)" || { echo "not paused"; kill "$pid"; exit 1; }
sleep 5  # the pause itself
xdotool getwindowname "$window" >title_after_5s.txt
xdotool key --window "$window" Escape
wait_title "Vitreous" || { echo "did not go on"; kill "$pid"; exit 1; }
# A click goes on too.
xdotool key --window "$window" Pause
wait_title "Vitreous (paused)" || { echo "not paused again"; kill "$pid"; exit 1; }
xdotool mousemove --window "$window" 100 100 click 1
wait_title "Vitreous" || { echo "a click did not go on"; kill "$pid"; exit 1; }
wait_for_end_screen "$window" 60 || { echo "the end screen did not show"; tail -3 live/frames.tsv; cat stderr.txt; kill "$pid"; wait "$pid"; exit 1; }
dismiss_end_screen "$pid" "$window"
echo "$?" >exit_code.txt
INSIDE
chmod +x inside.sh
timeout 150 xvfb-run -a -s "-screen 0 1280x1024x24" ./inside.sh "$intro" "$lens_frames" "$helpers"

fail() { echo "FAIL: $*"; cat stderr.txt stats.tsv 2>/dev/null; exit 1; }
[ "$(cat exit_code.txt 2>/dev/null)" = 0 ] || fail "exit code $(cat exit_code.txt 2>/dev/null)"
[ "$(cat title_after_5s.txt)" = "Vitreous (paused)" ] || fail "title after 5 s: $(cat title_after_5s.txt)"
cmp -s reference.log live.log || fail "the register writes differ from the headless run's"
# The window shows the end screen on until dismissed: the headless run's
# frames are the live run's first ones.
frames=$(wc -l <reference/frames.tsv)
head -n "$frames" live/frames.tsv | cmp -s - reference/frames.tsv || fail "frames.tsv differs"
for png in reference/*.png; do
  cmp -s "$png" "live/${png#reference/}" || fail "frame ${png#reference/} differs"
done
grep -qx $'opl_dropped_writes\t0' stats.tsv || fail "lost register writes: $(grep opl_dropped_writes stats.tsv)"
if [ "$timing" = timed ]; then
  grep -qx $'opl_late_writes\t0' stats.tsv || fail "late register writes: $(grep opl_late_writes stats.tsv)"
fi
echo "ok: $frames frames and the music as without the pause"
grep -E 'opl_late_writes|opl_dropped_writes|audio_underruns|largest_lag_ms' stats.tsv
