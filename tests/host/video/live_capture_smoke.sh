#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Alt+F5 in the live window on a virtual X display: the capture starts, the
# title says so, Alt+F5 again stops it, and it is a whole lossless video
# with its sound, at the VGA's rate, with no temporary file left, ending
# with the last frame shown (the end hold belongs to a video that ends with
# the program). The user saves a file as intro-000.avi while the capture
# runs: the capture takes the next free name, intro-001.avi, and says so.
# Exit code 77 (skipped) where the X tools or ffprobe are missing.
set -uo pipefail
intro="$(realpath "$1")"
x_session="$(dirname "$(realpath "$0")")/../sdl/x_session.sh"
export x_session  # for the script inside xvfb-run too
source "$x_session"
need_tools xvfb-run xdotool ffprobe
enter_work_dir

cat >inside.sh <<'INSIDE'
#!/usr/bin/env bash
set -u
source "$x_session"
intro="$1"
start_window_manager
export SDL_AUDIODRIVER=dummy
"$intro" >stdout.txt 2>stderr.txt </dev/null &
pid=$!
window="$(find_window "$pid")" || exit 1
xdotool windowfocus --sync "$window" 2>/dev/null || true
# The start line is out once the window's loop runs and the show has begun.
for _ in $(seq 100); do
  [ -s stdout.txt ] && break
  sleep 0.1
done
[ -s stdout.txt ] || { echo "no start line"; kill "$pid"; exit 1; }
xdotool key --window "$window" alt+F5
title=""
for _ in $(seq 50); do
  title="$(xdotool getwindowname "$window")"
  [ "$title" = "Vitreous (recording)" ] && break
  sleep 0.1
done
[ "$title" = "Vitreous (recording)" ] || { echo "title while recording: '$title'"; kill "$pid"; exit 1; }
# Recorded until the temporary file holds some show (600 kB: tens of
# frames with their sound, however slowly a sanitizer build emulates).
for _ in $(seq 600); do
  part="$(find . -maxdepth 1 -name '.*.part' -size +600k | head -1)"
  [ -n "$part" ] && break
  sleep 0.1
done
echo mine >intro-000.avi
xdotool key --window "$window" alt+F5
for _ in $(seq 100); do
  title="$(xdotool getwindowname "$window")"
  [ "$title" = "Vitreous" ] && [ -e intro-001.avi ] && break
  sleep 0.1
done
[ "$title" = "Vitreous" ] || { echo "title after the stop: '$title'"; kill "$pid"; exit 1; }
kill "$pid"  # a break: the show ends, the finished capture stays
wait "$pid"
code=$?
[ "$code" -eq 255 ] || { echo "exit code $code after the break"; exit 1; }
INSIDE
chmod +x inside.sh
if ! timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24" ./inside.sh "$intro"; then
  echo "stderr:"; cat stderr.txt 2>/dev/null
  exit 1
fi
fail() { echo "$1"; cat stderr.txt; exit 1; }
[ -e intro-001.avi ] || fail "no intro-001.avi"
[ "$(cat intro-000.avi)" = mine ] || fail "the user's intro-000.avi was replaced"
ls -A | grep -q '\.part$' && fail "a temporary file was left"
grep -q "vitreous: recording intro-000.avi" stderr.txt || fail "the start was not said"
grep -qx "vitreous: Alt+F5: intro-000.avi was taken meanwhile; the video is intro-001.avi" stderr.txt ||
  fail "the new name was not said"
facts="$(ffprobe -v error -show_entries stream=codec_name,r_frame_rate,nb_frames -of csv=p=0 intro-001.avi)"
echo "$facts" | grep -q '^ffv1,125875/1796,' || fail "video stream: $facts"
echo "$facts" | grep -q '^pcm_s16le,' || fail "sound stream: $facts"
frames="$(echo "$facts" | awk -F, '$1=="ffv1"{print $3}')"
samples="$(echo "$facts" | awk -F, '$1=="pcm_s16le"{print $3}')"
# Some show (how much depends on the machine's speed: a sanitizer build
# emulates fewer retraces in two seconds), and the sound as long as the
# pictures, within one frame.
[ "$frames" -gt 10 ] || fail "only $frames frames"
awk -v f="$frames" -v s="$samples" 'BEGIN {
  d = s / 49716 - f * 1796 / 125875; if (d < 0) d = -d; exit !(d < 1796 / 125875) }' ||
  fail "$frames frames but $samples samples of sound"
# No 3 s hold of the last picture: the show never stands still that long,
# so the run of frames equal to the last one is short.
still="$(ffprobe -v error -select_streams v -show_data_hash MD5 -show_entries packet=data_hash \
  -of csv=p=0 intro-001.avi | uniq -c | tail -1 | awk '{print $1}')"
[ "$still" -lt 211 ] || fail "the capture stopped by hand ends with $still equal frames (a hold)"
# Begun mid-song, the capture still has the instruments the song set up.
peak="$(ffprobe -v error -f lavfi "amovie=intro-001.avi,astats=metadata=1:reset=0" \
  -show_entries frame_tags=lavfi.astats.Overall.Peak_level -of csv=p=0 | tail -1)"
awk -v p="$peak" 'BEGIN { exit !(p > -30) }' || fail "the sound is silent (peak $peak dBFS)"
echo "captured $frames frames, sound peaking at $peak dBFS"
