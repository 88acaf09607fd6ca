#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# VITTEST.EXE twice in one boot of FreeDOS under JEMMEX, where it runs in
# protected mode through VCPI: it leaves the memory manager as it found it,
# so the second run plays the whole show again; both end with exit code 0
# and the emulated PC's end screen, the interrupt vectors and DOS's free
# memory (VECTORS.EXE) as before. Then a boot with JEMMEX's VCPI switched
# off, where nothing offers protected mode: one line and exit code 1.
#   testbed_again.sh EMULATOR VITTEST.EXE INTRO
# Exit code 77 (skipped) where the emulator or its tools are missing.
set -uo pipefail
emulator="$1"
vittest="$(realpath "$2")"
intro="$(realpath "$3")"
vectors="$(dirname "$vittest")/VECTORS.EXE"
here="$(dirname "$(realpath "$0")")"
[ -f "$vittest" ] || { echo "skipped: no $vittest (scripts/deps.sh dos)"; exit 77; }
frames=100
work="$(mktemp -d /tmp/testbed_again.XXXXXX)"
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL ($emulator, $1): $2"; status=1; }
start_line=$'decrunching/initializing..\r\n'

(cd "$work" && "$intro" --headless --pace frame --esc-after-frames "$frames" --record rec >/dev/null) ||
  { echo "FAIL: the emulated run"; exit 1; }
end_screen="$(ls "$work"/rec/*.vram | tail -1)"

mkdir "$work/a" "$work/off"
cp "$vittest" "$work/a/VITTEST.EXE"
cp "$vectors" "$work/a/VECTORS.EXE"
for run in 1 2; do
  printf '%s\r\n' "VECTORS > BEFORE$run.TXT" "VITTEST $frames > OUT$run.TXT" "CALL RC.BAT RC$run.TXT" \
    "VECTORS > AFTER$run.TXT" "COPY TEXTMEM.BIN TEXT$run.BIN > NUL"
done >"$work/a/RUN.BAT"
"$here/testbed_run.sh" "$emulator" jemmex "$work/a"
ran=$?
((ran == 77)) && exit 77
((ran == 0)) || fail jemmex "the run did not end"
for run in 1 2; do
  [ "$(tr -d '\r\n' <"$work/a/RC$run.TXT" 2>/dev/null)" = 0 ] ||
    fail "run $run" "exit code $(cat "$work/a/RC$run.TXT" 2>/dev/null), standard output: $(cat -A "$work/a/OUT$run.TXT" 2>/dev/null)"
  printf '%s' "$start_line" | cmp -s - "$work/a/OUT$run.TXT" ||
    fail "run $run" "standard output: $(cat -A "$work/a/OUT$run.TXT" 2>/dev/null)"
  cmp -s "$end_screen" "$work/a/TEXT$run.BIN" || fail "run $run" "the end screen differs from the emulated PC's"
  [ -s "$work/a/BEFORE$run.TXT" ] && cmp -s "$work/a/BEFORE$run.TXT" "$work/a/AFTER$run.TXT" ||
    fail "run $run" "vectors and free memory before: $(tr '\r\n' '  ' <"$work/a/BEFORE$run.TXT"), after: $(tr '\r\n' '  ' <"$work/a/AFTER$run.TXT")"
done

cp "$vittest" "$work/off/VITTEST.EXE"
printf '%s\r\n' "VITTEST $frames > OUT.TXT" "CALL RC.BAT RC.TXT" >"$work/off/RUN.BAT"
"$here/testbed_run.sh" --config 'DEVICE=A:\JEMMEX.EXE NOVCPI' "$emulator" plain "$work/off" ||
  fail "no VCPI" "the run did not end"
[ "$(tr -d '\r\n' <"$work/off/RC.TXT" 2>/dev/null)" = 1 ] ||
  fail "no VCPI" "exit code $(cat "$work/off/RC.TXT" 2>/dev/null), not 1"
printf 'VITREOUS needs plain DOS, a DPMI host or a VCPI memory manager (virtual 8086 mode).\r\n' |
  cmp -s - "$work/off/OUT.TXT" || fail "no VCPI" "standard output: $(cat -A "$work/off/OUT.TXT" 2>/dev/null)"
exit $status
