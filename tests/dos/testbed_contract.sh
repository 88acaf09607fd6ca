#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The machine's contract on FreeDOS, booted on QEMU or Bochs in one of the
# test bed's set-ups (testbed_run.sh), where the timer handler and the
# files go through the mode's own paths (real mode, VCPI, DPMI): every
# case of CONTRACT.EXE to hold, then the run's two ends, Terminate's exit
# code with nothing written and the run-time error's line and code.
#   testbed_contract.sh EMULATOR MODE CONTRACT.EXE
# Exit code 77 (skipped) where the emulator or its tools are missing.
set -uo pipefail
emulator="$1" mode="$2"
contract="$(realpath "$3")"
here="$(dirname "$(realpath "$0")")"
[ -f "$contract" ] || { echo "skipped: no $contract (scripts/deps.sh dos)"; exit 77; }
work="$(mktemp -d /tmp/testbed_contract.XXXXXX)"
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL ($emulator, $mode): $*"; status=1; }

mkdir -p "$work/a"
cp "$contract" "$work/a/CONTRACT.EXE"
printf '%s\r\n' 'A:\CONTRACT > A:\CASES.OUT' 'CALL A:\RC.BAT A:\CASES.RC' \
  'A:\CONTRACT T > A:\T.OUT' 'CALL A:\RC.BAT A:\T.RC' \
  'A:\CONTRACT R > A:\R.OUT' 'CALL A:\RC.BAT A:\R.RC' >"$work/a/RUN.BAT"
"$here/testbed_run.sh" "$emulator" "$mode" "$work/a"
ran=$?
((ran == 77)) && exit 77
((ran == 0)) || fail "the run did not end"

code() { tr -d '\r\n' <"$work/a/$1" 2>/dev/null; }
tr -d '\r' <"$work/a/CASES.OUT" 2>/dev/null
grep -q '^ok ' "$work/a/CASES.OUT" 2>/dev/null || fail "no case ran"
grep -q '^FAIL ' "$work/a/CASES.OUT" 2>/dev/null && fail "a case broke the contract"
[ "$(code CASES.RC)" = 0 ] || fail "the cases' exit code $(code CASES.RC), not 0"
[ "$(code T.RC)" = 7 ] || fail "Terminate's exit code $(code T.RC), not 7"
[ -f "$work/a/T.OUT" ] && [ ! -s "$work/a/T.OUT" ] || fail "Terminate wrote: $(cat -A "$work/a/T.OUT")"
[ "$(code R.RC)" = 203 ] || fail "the run-time error's exit code $(code R.RC), not 203"
printf 'Runtime error 203 at 1234:ABCD.\r\n' | cmp -s - "$work/a/R.OUT" ||
  fail "the run-time error wrote: $(cat -A "$work/a/R.OUT" 2>/dev/null)"
[ ! -e "$work/a/CONTRACT.TMP" ] || fail "CONTRACT.TMP left behind"
exit $status
