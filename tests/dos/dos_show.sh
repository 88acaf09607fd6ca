#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# VITTEST.EXE in DOSBox, pressing Esc from inside after 200 lens frames,
# against the emulated PC's run of the same: the text memory it leaves is
# the end screen the golden run leaves; the OPL writes DOSBox captured are
# the emulated PC's, in order and value, up to the music's fade; every frame
# DOSBox captured of the show is one of the emulated PC's frames or a
# picture in mid-drawing made of a few consecutive ones.
#   dos_show.sh VITTEST.EXE INTRO
# Exit code 77 (skipped) where DOSBox, the X tools or ffmpeg are missing.
set -uo pipefail
vittest="$(realpath "$1")"
intro="$(realpath "$2")"
here="$(dirname "$(realpath "$0")")"
export here vittest intro
source "$here/dosbox_session.sh"
need_tools dosbox xvfb-run xdotool ffmpeg python3
[ -f "$vittest" ] || { echo "skipped: no $vittest (scripts/deps.sh dos)"; exit 77; }
enter_work_dir

cat >inside.sh <<'INSIDE'
#!/usr/bin/env bash
set -u
source "$here/dosbox_session.sh"
frames=200
# The lens scene's first frame is the emulated run's frame 706: scenes 1-5
# draw 704 frames after the mode set and the palette.
first_lens_frame=706
status=0
fail() { echo "FAIL: $*"; status=1; }

# The emulated PC's run, frame by frame.
"$intro" --headless --pace frame --esc-after-frames "$frames" --record rec --opl-log opl.log \
  >/dev/null || { echo "FAIL: the emulated run"; exit 1; }

mkdir c captures
cp "$vittest" c/VITTEST.EXE
write_rc_bat c
# The captures start before the program does: PAUSE waits for the key
# that follows the two capture keys (DOSBox ends both files as it exits).
write_conf dos.conf "$PWD/captures" "mount c $PWD/c" "c:" "PAUSE" \
  "VITTEST $frames > OUT.TXT" "CALL RC.BAT"
start_dosbox dos.conf || exit 1
wait_for_title 'Program: *DOSBOX' 20 || fail "DOSBox's shell did not start"
# A busy machine's DOSBox may miss keys at its start: the video capture,
# whose file appears at once, is pressed until it shows that keys arrive.
for attempt in 1 2 3 4 5; do
  key ctrl+alt+F5
  deadline=$((SECONDS + 3))
  until compgen -G 'captures/*.avi' >/dev/null || ((SECONDS > deadline)); do sleep 0.1; done
  compgen -G 'captures/*.avi' >/dev/null && break
done
key ctrl+alt+F7
key space
wait_for_file c/RC.TXT 120 || fail "VITTEST did not end"
end_dosbox || fail "DOSBox did not end"

[ "$(tr -d '\r\n' <c/RC.TXT)" = 0 ] || fail "exit code $(cat c/RC.TXT)"
printf 'decrunching/initializing..\r\n' | cmp -s - c/OUT.TXT || fail "standard output: $(cat -A c/OUT.TXT)"
last_vram="$(ls rec/*.vram | tail -1)"
cmp c/TEXTMEM.BIN "$last_vram" || fail "the end screen's text memory differs from $last_vram"

# The music, up to the fade: nothing may differ before the lens scene ends
# on the faster of the two machines, at a tick of the music (counted from
# MusicPlay) that each gives: the emulated one by its frame's time, VITTEST
# by its ticks at the Esc and when the music started.
esc_ms="$(awk -F'\t' -v n=$((first_lens_frame + frames - 1)) '$1 == n { print $2 }' rec/frames.tsv)"
read -r _ dos_esc _ dos_music < <(tr -d '\r' <c/TICKS.TXT)
last_tick="$(awk -v ms="$esc_ms" -v e="$dos_esc" -v m="$dos_music" \
  'BEGIN { t = int(ms * 18.2065 / 1000); if (e - m < t) t = e - m; print t }')"
dro="$(ls captures/*.dro 2>/dev/null | head -1)"
if [ -n "$dro" ]; then
  python3 "$here/opl_compare.py" "$dro" opl.log "$last_tick" || status=1
else
  fail "DOSBox captured no OPL writes"
fi

# The pictures: DOSBox starts a new video file at each mode switch; the
# show in mode 13h is the one made while VITTEST ran in it.
show="$(ls captures/vittest_*.avi 2>/dev/null | head -1)"
if [ -n "$show" ]; then
  mode13="$(awk -F'\t' '$3 == 13' rec/frames.tsv | wc -l)"
  ffmpeg -v error -start_number 0 -i rec/%06d.png -frames:v "$mode13" -f rawvideo -pix_fmt rgb24 \
    emulated.rgb && ffmpeg -v error -i "$show" -f rawvideo -pix_fmt rgb24 captured.rgb &&
    python3 "$here/frames_compare.py" captured.rgb emulated.rgb || status=1
else
  fail "DOSBox captured no video"
fi
echo "VITTEST's ticks (first lens frame, Esc, end, music start): $(cat c/TICKS.TXT 2>/dev/null)"
exit $status
INSIDE
chmod +x inside.sh
timeout 300 xvfb-run -a -s "-screen 0 1024x768x24" ./inside.sh
