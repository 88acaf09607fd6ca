#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Without a display server the intro says so in one line on stderr, points to
# --headless and ends with exit code 1, having written nothing anywhere else.
set -uo pipefail
intro="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
status=0
for display in unset ":4711"; do
  if [ "$display" = unset ]; then
    env -u DISPLAY -u WAYLAND_DISPLAY "$intro" >stdout.txt 2>stderr.txt
  else
    env -u WAYLAND_DISPLAY DISPLAY="$display" "$intro" >stdout.txt 2>stderr.txt
  fi
  code=$?
  lines=$(wc -l <stderr.txt)
  others="$(ls | grep -vxE 'stdout.txt|stderr.txt')"
  if [ "$code" != 1 ] || [ "$lines" != 1 ] || ! grep -q -- --headless stderr.txt ||
     [ -s stdout.txt ] || [ -n "$others" ]; then
    echo "FAIL with DISPLAY $display: exit $code, stderr: $(cat stderr.txt), stdout: $(cat stdout.txt), files: $others"
    status=1
  fi
done
exit $status
