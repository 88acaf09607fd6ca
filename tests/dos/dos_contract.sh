#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The machine's contract on the real PC: CONTRACT.EXE (the cases of
# tests/pc/contract) in DOSBox, every case to hold, then the run's two
# ends, Terminate's exit code with nothing written and the run-time
# error's line and code.
#   dos_contract.sh CONTRACT.EXE
# Exit code 77 (skipped) where DOSBox or the X tools are missing.
set -uo pipefail
contract="$(realpath "$1")"
here="$(dirname "$(realpath "$0")")"
export here contract
source "$here/dosbox_session.sh"
need_tools dosbox xvfb-run xdotool
[ -f "$contract" ] || { echo "skipped: no $contract (scripts/deps.sh dos)"; exit 77; }
enter_work_dir

cat >inside.sh <<'INSIDE'
#!/usr/bin/env bash
set -u
source "$here/dosbox_session.sh"
status=0
fail() { echo "FAIL: $*"; status=1; }
mkdir c
cp "$contract" c/CONTRACT.EXE
write_rc_bat c
write_conf dos.conf "$PWD" "mount c $PWD/c" "c:" \
  'C:\CONTRACT > C:\CASES.TXT' 'CALL C:\RC.BAT' 'REN C:\RC.TXT RCCASES.TXT' \
  'C:\CONTRACT T > C:\ENDT.TXT' 'CALL C:\RC.BAT' 'REN C:\RC.TXT RCT.TXT' \
  'C:\CONTRACT R > C:\ENDR.TXT' 'CALL C:\RC.BAT' 'REN C:\RC.TXT RCR.TXT' \
  'ECHO done>C:\DONE.TXT'
start_dosbox dos.conf || exit 1
wait_for_file c/DONE.TXT 120 || fail "the runs did not end"
end_dosbox || fail "DOSBox did not end"
code() { tr -d '\r\n' <"c/$1" 2>/dev/null; }
tr -d '\r' <c/CASES.TXT
grep -q '^ok ' c/CASES.TXT || fail "no case ran"
grep -q '^FAIL ' c/CASES.TXT && fail "a case broke the contract"
[ "$(code RCCASES.TXT)" = 0 ] || fail "the cases' exit code $(code RCCASES.TXT), not 0"
[ "$(code RCT.TXT)" = 7 ] || fail "Terminate's exit code $(code RCT.TXT), not 7"
[ ! -s c/ENDT.TXT ] || fail "Terminate wrote: $(cat -A c/ENDT.TXT)"
[ "$(code RCR.TXT)" = 203 ] || fail "the run-time error's exit code $(code RCR.TXT), not 203"
printf 'Runtime error 203 at 1234:ABCD.\r\n' | cmp -s - c/ENDR.TXT ||
  fail "the run-time error wrote: $(cat -A c/ENDR.TXT)"
left="$(ls c | grep -v -x -e CONTRACT.EXE -e RC.BAT -e CASES.TXT -e ENDT.TXT -e ENDR.TXT \
  -e RCCASES.TXT -e RCT.TXT -e RCR.TXT -e DONE.TXT | tr '\n' ' ')"
[ -z "$left" ] || fail "left behind: $left"
exit $status
INSIDE
chmod +x inside.sh
timeout 300 xvfb-run -a -s "-screen 0 1024x768x24" ./inside.sh
