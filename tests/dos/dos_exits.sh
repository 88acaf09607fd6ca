#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# VITREOUS.EXE in DOSBox, as a user meets it: the start line and exit code
# 0 after Esc with no scratch file left; exit code 255 on Ctrl+C and on
# Ctrl+Break; run-time error 005 with a file of the user's under a scratch
# name, left untouched; a full disk's run-time error with nothing of the
# user's lost, while writing and while unpacking, and the rerun on the
# freed disk that takes the leftovers over and plays; after each, the interrupt vectors as they were before it
# (VECTORS.EXE beside VITREOUS.EXE lists them).
#   dos_exits.sh VITREOUS.EXE
# Exit code 77 (skipped) where DOSBox or the X tools are missing.
set -uo pipefail
vitreous="$(realpath "$1")"
vectors="$(dirname "$vitreous")/VECTORS.EXE"
here="$(dirname "$(realpath "$0")")"
export here vitreous vectors
source "$here/dosbox_session.sh"
need_tools dosbox xvfb-run xdotool python3
[ -f "$vitreous" ] || { echo "skipped: no $vitreous (scripts/deps.sh dos)"; exit 77; }
enter_work_dir

cat >inside.sh <<'INSIDE'
#!/usr/bin/env bash
set -u
source "$here/dosbox_session.sh"
status=0
start_line=$'decrunching/initializing..\r\n'

# run_case NAME DRIVE_SETUP... : a fresh C: with VITREOUS.EXE and RC.BAT,
# DOSBox running it from the current drive with standard output in
# C:\OUT.TXT. Leaves the window and the pid for the keys.
run_case() {
  case_name="$1"
  shift
  rm -rf c && mkdir c
  cp "$vitreous" c/VITREOUS.EXE
  cp "$vectors" c/VECTORS.EXE
  write_rc_bat c
  prepare_case
  write_conf dos.conf "$PWD" "mount c $PWD/c" "$@" 'C:\VECTORS > C:\BEFORE.TXT' \
    'C:\VITREOUS > C:\OUT.TXT' 'CALL C:\RC.BAT' 'C:\VECTORS > C:\AFTER.TXT'
  start_dosbox dos.conf
}
prepare_case() { :; }
fail() { echo "FAIL ($case_name): $*"; status=1; }
expect_code() {
  wait_for_file c/RC.TXT 120 || fail "the program did not end"
  end_dosbox || fail "DOSBox did not end"
  local code
  code="$(tr -d '\r\n' <c/RC.TXT 2>/dev/null)"
  [ "$code" = "$1" ] || fail "exit code $code, not $1"
  # A vector left pointing into the program's freed memory brings DOS down.
  # (DOSBox's shell takes a paragraph for its environment on SET: its
  # largest free block, VECTORS.EXE's line 48, is not compared.)
  [ -s c/BEFORE.TXT ] && cmp -s <(grep -v '^48 ' c/BEFORE.TXT) <(grep -v '^48 ' c/AFTER.TXT) ||
    fail "interrupt vectors before: $(tr '\r\n' '  ' <c/BEFORE.TXT), after: $(tr '\r\n' '  ' <c/AFTER.TXT)"
}
# The files in C: beside the ones the case put there.
left_in_c() {
  ls c | grep -v -x -e VITREOUS.EXE -e VECTORS.EXE -e RC.BAT -e RC.TXT -e OUT.TXT -e DISK.IMG \
    -e BEFORE.TXT -e AFTER.TXT | tr '\n' ' '
}

# Esc, held until the program has ended: the whole show.
run_case "Esc" "c:" || exit 1
wait_for_title 'VITREOUS' 20 || fail "the program did not start"
xdotool keydown --window "$window" Escape
expect_code 0
xdotool keyup --window "$window" Escape 2>/dev/null
printf '%s' "$start_line" | cmp -s - c/OUT.TXT || fail "standard output: $(cat -A c/OUT.TXT)"
[ -z "$(left_in_c)" ] || fail "left behind: $(left_in_c)"

# A break, as soon as the program runs: its vectors are taken before the
# start line, so the keys go again until it has ended.
for keys in ctrl+c ctrl+Pause ctrl+Break; do
  run_case "$keys" "c:" || exit 1
  wait_for_title 'VITREOUS' 20 || fail "the program did not start"
  deadline=$((SECONDS + 60))
  until [ -s c/RC.TXT ] || ((SECONDS > deadline)); do
    key "$keys"
    wait_for_file c/RC.TXT 1
  done
  expect_code 255
done

# A file of the user's under a scratch name.
prepare_case() { printf 'my own picture' >c/LINE3.PIX; }
run_case "foreign file" "c:" || exit 1
expect_code 5
printf '%sRuntime error 005 at 0005:0408.\r\n' "$start_line" | cmp -s - c/OUT.TXT ||
  fail "standard output: $(cat -A c/OUT.TXT)"
[ "$(cat c/LINE3.PIX)" = "my own picture" ] || fail "LINE3.PIX was changed"
[ "$(left_in_c)" = "LINE3.PIX " ] || fail "left behind: $(left_in_c)"

# A floppy with 4 KB free beside the user's files: the first resource
# cannot be written whole.
prepare_case() {
  printf 'my notes\r\n' >notes.txt
  python3 "$here/floppy.py" make c/DISK.IMG 4096 NOTES.TXT=notes.txt
  cp c/DISK.IMG before.img
}
run_case "full disk" 'imgmount a C:\DISK.IMG -t floppy' "a:" || exit 1
expect_code 101
printf '%sRuntime error 101 at 0005:0104.\r\n' "$start_line" | cmp -s - c/OUT.TXT ||
  fail "standard output: $(cat -A c/OUT.TXT)"
for name in NOTES.TXT FILLER.BIN; do
  cmp -s <(python3 "$here/floppy.py" read before.img "$name") \
    <(python3 "$here/floppy.py" read c/DISK.IMG "$name") || fail "$name was changed"
done

# Room for the resources but not for the unpacked title: the unpacking's
# write cannot be whole either, and the title picture stays cut short.
prepare_case() {
  python3 "$here/floppy.py" make c/DISK.IMG 32768 NOTES.TXT=notes.txt
  cp c/DISK.IMG before.img
}
run_case "full disk while unpacking" 'imgmount a C:\DISK.IMG -t floppy' "a:" || exit 1
expect_code 101
printf '%sRuntime error 101 at 0007:0604.\r\n' "$start_line" | cmp -s - c/OUT.TXT ||
  fail "standard output: $(cat -A c/OUT.TXT)"
left="$(python3 "$here/floppy.py" list c/DISK.IMG | tr '\n' ' ')"
[[ "$left" == *"TITLE.PIX "* ]] || fail "on the disk: $left"
cmp -s <(python3 "$here/floppy.py" read before.img NOTES.TXT) \
  <(python3 "$here/floppy.py" read c/DISK.IMG NOTES.TXT) || fail "NOTES.TXT was changed"
cp c/DISK.IMG full.img

# The same disk with the filler deleted: the run takes the leftovers over,
# the cut one included, plays and erases them.
prepare_case() { cp full.img c/DISK.IMG; }
run_case "rerun after freeing the disk" 'imgmount a C:\DISK.IMG -t floppy' "a:" \
  'DEL FILLER.BIN' || exit 1
wait_for_title 'VITREOUS' 20 || fail "the program did not start"
xdotool keydown --window "$window" Escape
expect_code 0
xdotool keyup --window "$window" Escape 2>/dev/null
printf '%s' "$start_line" | cmp -s - c/OUT.TXT || fail "standard output: $(cat -A c/OUT.TXT)"
left="$(python3 "$here/floppy.py" list c/DISK.IMG | tr '\n' ' ')"
[ "$left" = "NOTES.TXT 10 " ] || fail "on the disk: $left"
exit $status
INSIDE
chmod +x inside.sh
timeout 400 xvfb-run -a -s "-screen 0 1024x768x24" ./inside.sh
