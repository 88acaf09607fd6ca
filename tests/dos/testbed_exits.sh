#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# VITREOUS.EXE's ways out on FreeDOS, booted on QEMU or Bochs in one of the
# test bed's set-ups (testbed_run.sh), all in one boot: exit code 0 on Esc
# with no scratch file left, and 255 on Ctrl+C (both Bochs only: QEMU's
# keyboard loses every second byte); run-time error 005 with
# a file of the user's under a scratch name, left untouched; run-time error
# 150 on a write-protected floppy, where FreeDOS answers the failed critical
# error with DOS error 5. After each, the interrupt vectors as they were
# before it (VECTORS.EXE beside VITREOUS.EXE lists them).
#   testbed_exits.sh EMULATOR MODE VITREOUS.EXE
# Exit code 77 (skipped) where the emulator or its tools are missing.
set -uo pipefail
emulator="$1" mode="$2"
vitreous="$(realpath "$3")"
vectors="$(dirname "$vitreous")/VECTORS.EXE"
here="$(dirname "$(realpath "$0")")"
[ -f "$vitreous" ] || { echo "skipped: no $vitreous (scripts/deps.sh dos)"; exit 77; }
work="$(mktemp -d /tmp/testbed_exits.XXXXXX)"
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL ($emulator, $mode, $1): $2"; status=1; }
start_line=$'decrunching/initializing..\r\n'

mkdir -p "$work/a/USER" "$work/b"
cp "$vitreous" "$work/a/VITREOUS.EXE"
cp "$vectors" "$work/a/VECTORS.EXE"
cp "$vitreous" "$work/b/VITREOUS.EXE"
printf 'my own picture' >"$work/a/USER/LINE3.PIX"
# case NAME DRIVE DIRECTORY COMMAND: the vectors before and after, the
# output and the exit code in A:\NAME.*.
case_lines() {
  printf '%s\r\n' "A:\\VECTORS > A:\\$1.VB" "$2" "CD $3" "$4 > A:\\$1.OUT" \
    "CALL A:\\RC.BAT A:\\$1.RC" "A:" "CD \\" "A:\\VECTORS > A:\\$1.VA"
}
keys=()
{
  if [ "$emulator" = bochs ]; then
    case_lines ESC A: '\' 'A:\VITREOUS'
    case_lines BREAK A: '\' 'A:\VITREOUS'
    # In real time: the steps between the two cases are then seen in text
    # mode, however busy the machine.
    keys=(--real-time --keys-in-graphics 'keydown Escape' --keys-in-graphics 'key ctrl+c')
  fi
  case_lines FOREIGN A: '\USER' 'A:\VITREOUS'
  case_lines READONLY B: '\' 'B:\VITREOUS'
} >"$work/a/RUN.BAT"
"$here/testbed_run.sh" "${keys[@]}" --drive-b "$work/b" --b-read-only "$emulator" "$mode" "$work/a"
ran=$?
((ran == 77)) && exit 77
((ran == 0)) || fail all "the run did not end"

# expect NAME CODE OUTPUT: the exit code, standard output, the vectors.
expect() {
  local name="$1" code="$2" output="$3" got
  got="$(tr -d '\r\n' <"$work/a/$name.RC" 2>/dev/null)"
  [ "$got" = "$code" ] || fail "$name" "exit code $got, not $code"
  printf '%s' "$output" | cmp -s - "$work/a/$name.OUT" ||
    fail "$name" "standard output: $(cat -A "$work/a/$name.OUT" 2>/dev/null)"
  [ -s "$work/a/$name.VB" ] && cmp -s "$work/a/$name.VB" "$work/a/$name.VA" ||
    fail "$name" "vectors before: $(tr '\r\n' '  ' <"$work/a/$name.VB"), after: $(tr '\r\n' '  ' <"$work/a/$name.VA")"
}
if [ "$emulator" = bochs ]; then
  expect ESC 0 "$start_line"
  expect BREAK 255 "$start_line"
fi
expect FOREIGN 5 "${start_line}Runtime error 005 at 0005:0408."$'\r\n'
[ "$(cat "$work/a/USER/LINE3.PIX")" = "my own picture" ] || fail FOREIGN "LINE3.PIX was changed"
[ "$(ls "$work/a/USER")" = LINE3.PIX ] || fail FOREIGN "left behind: $(ls "$work/a/USER" | tr '\n' ' ')"
expect READONLY 150 "${start_line}Runtime error 150 at 0005:0101."$'\r\n'
[ "$(ls "$work/b")" = VITREOUS.EXE ] || fail READONLY "B: holds $(ls "$work/b" | tr '\n' ' ')"
# A:'s root: what the run put there and the cases' files; the break leaves
# its scratch files, as after a break elsewhere, so Esc goes first.
left="$(ls "$work/a" | grep -v -x -e VITREOUS.EXE -e VECTORS.EXE -e RUN.BAT -e USER \
  -e 'ESC\..*' -e 'BREAK\..*' -e 'FOREIGN\..*' -e 'READONLY\..*' | tr '\n' ' ')"
if [ "$emulator" = bochs ]; then
  [ -n "$left" ] || fail BREAK "no scratch file left after the break: did it come before the unpacking?"
else
  [ -z "$left" ] || fail all "left behind: $left"
fi
exit $status
