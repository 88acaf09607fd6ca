#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The lens scene's frames a second and the show's length on Bochs at 12 M
# and 45 M instructions a second (about a 386DX-40's and a 486DX2-66's
# instruction rate), in each of the test bed's set-ups given (default:
# plain and nofpu), from VITTEST.EXE's timer ticks (1000 lens frames, then
# Esc from inside; Bochs's clock is instructions / ips, so the figures are
# the same at every run); and VITREOUS.EXE's size and the memory its header
# asks of DOS. Not part of the test run: figures, no pass or fail.
#   tests/dos/testbed_figures.sh build-dos/VITTEST.EXE [MODE...]
set -uo pipefail
vittest="$(realpath "$1")"
shift
modes=("$@")
((${#modes[@]})) || modes=(plain nofpu)
here="$(dirname "$(realpath "$0")")"
work="$(mktemp -d /tmp/testbed_figures.XXXXXX)"
trap 'rm -rf "$work"' EXIT
frames=1000

vitreous="$(dirname "$vittest")/VITREOUS.EXE"
if [ -f "$vitreous" ]; then
  python3 - "$vitreous" <<'SIZE'
import struct, sys
data = open(sys.argv[1], "rb").read()
last, pages, _, header, extra = struct.unpack_from("<5H", data, 2)
image = (pages - 1) * 512 + (last or 512) - header * 16
memory = 256 + image + extra * 16  # the PSP, the load image, the bss and stacks
print(f"VITREOUS.EXE: {len(data):,} bytes; the program in memory {memory:,} bytes "
      f"({memory / 1024:.0f} KB) with its PSP")
SIZE
fi

for mode in "${modes[@]}"; do
  for ips in 12000000 45000000; do
    rm -rf "$work/a" && mkdir "$work/a"
    cp "$vittest" "$work/a/VITTEST.EXE"
    printf 'VITTEST %d > OUT.TXT\r\nCALL RC.BAT RC.TXT\r\n' "$frames" >"$work/a/RUN.BAT"
    "$here/testbed_run.sh" --ips "$ips" --timeout 600 bochs "$mode" "$work/a" ||
      { echo "$mode at $ips ips: the run did not end"; continue; }
    read -r first esc end _ < <(tr -d '\r' <"$work/a/TICKS.TXT")
    awk -v mode="$mode" -v ips="$ips" -v n="$frames" -v f="$first" -v e="$esc" -v t="$end" \
      -v rc="$(tr -d '\r\n' <"$work/a/RC.TXT")" 'BEGIN {
        hz = 1193182 / 65536
        printf "Bochs %-15s %2d M ips: exit code %s, lens %4.0f frames/s, %.1f s to the lens, %.1f s after it\n",
          mode, ips / 1e6, rc, n / ((e - f) / hz), f / hz, (t - e) / hz }'
  done
done
