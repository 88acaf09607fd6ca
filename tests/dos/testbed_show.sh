#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# VITTEST.EXE's whole show on FreeDOS, booted on QEMU or Bochs in one of
# the test bed's set-ups (testbed_run.sh), pressing Esc from inside after
# a number of lens frames: exit code 0, the start line, and the text memory
# it leaves is the end screen the emulated PC's run of the same leaves, and
# the lens table it built (from the x87 or in fixed point) is the host's.
# Under NOFPU the program meets no coprocessor and must reach no x87
# instruction but the two of its probe.
#   testbed_show.sh EMULATOR MODE VITTEST.EXE INTRO
# Exit code 77 (skipped) where the emulator or its tools are missing.
set -uo pipefail
emulator="$1" mode="$2"
vittest="$(realpath "$3")"
intro="$(realpath "$4")"
here="$(dirname "$(realpath "$0")")"
[ -f "$vittest" ] || { echo "skipped: no $vittest (scripts/deps.sh dos)"; exit 77; }
frames=100
work="$(mktemp -d /tmp/testbed_show.XXXXXX)"
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL ($emulator, $mode): $*"; status=1; }

(cd "$work" && "$intro" --headless --pace frame --esc-after-frames "$frames" --record rec >/dev/null) ||
  { echo "FAIL: the emulated run"; exit 1; }

mkdir "$work/a"
cp "$vittest" "$work/a/VITTEST.EXE"
printf 'VITTEST %d > OUT.TXT\r\nCALL RC.BAT RC.TXT\r\n' "$frames" >"$work/a/RUN.BAT"
"$here/testbed_run.sh" "$emulator" "$mode" "$work/a"
ran=$?
((ran == 77)) && exit 77
((ran == 0)) || fail "the run did not end"

[ "$(tr -d '\r\n' <"$work/a/RC.TXT" 2>/dev/null)" = 0 ] ||
  fail "exit code $(cat "$work/a/RC.TXT" 2>/dev/null), standard output: $(cat -A "$work/a/OUT.TXT" 2>/dev/null)"
printf 'decrunching/initializing..\r\n' | cmp -s - "$work/a/OUT.TXT" ||
  fail "standard output: $(cat -A "$work/a/OUT.TXT" 2>/dev/null)"
last_vram="$(ls "$work"/rec/*.vram | tail -1)"
cmp -s "$work/a/TEXTMEM.BIN" "$last_vram" || fail "the end screen's text memory differs from the emulated PC's"
python3 "$here/lens_table.py" "$work/a/LENSTAB.BIN" || fail "the lens table differs from the host's"
if [ "$mode" = nofpu ]; then
  grep -q '^NOFPU: 2 x87 instructions stepped over' "$work/a/NOFPU.TXT" 2>/dev/null ||
    fail "NOFPU says: $(cat "$work/a/NOFPU.TXT" 2>/dev/null)"
fi
echo "VITTEST's ticks (first lens frame, Esc, end, music start): $(cat "$work/a/TICKS.TXT" 2>/dev/null)"
exit $status
