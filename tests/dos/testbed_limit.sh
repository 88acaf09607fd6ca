#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# testbed_run.sh's time limit: a guest that never ends (here FreeCOM
# waiting at PAUSE, which spins as a hung program does) is ended once the
# emulator has had the time given, with exit code 1 and where the guest
# stood: its registers and its text screen.
#   testbed_limit.sh
# Exit code 77 (skipped) where QEMU or the test bed's tools are missing.
set -uo pipefail
here="$(dirname "$(realpath "$0")")"
work="$(mktemp -d /tmp/testbed_limit.XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/a"
printf '%s\r\n' 'ECHO waiting for a key' 'PAUSE' >"$work/a/RUN.BAT"
"$here/testbed_run.sh" --timeout 3 qemu plain "$work/a" 2>"$work/err"
ran=$?
((ran == 77)) && exit 77
status=0
fail() { echo "FAIL: $1"; status=1; }
((ran == 1)) || fail "exit code $ran, not 1"
for line in 'did not end within 3 s of its own or 9 s' 'EIP=' '  | waiting for a key' \
  '  | Press any key to continue'; do
  grep -qF -- "$line" "$work/err" || fail "no \"$line\" in what it said: $(cat "$work/err")"
done
exit $status
