#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The lens scene's frames a second and the show's length in DOSBox at the
# speeds of a 386DX-40, a 486DX2-66 and a Pentium 90, from VITTEST.EXE's
# timer ticks (1000 lens frames, then Esc from inside). Not part of the test
# run: figures, no pass or fail.
#   tests/dos/dos_figures.sh build-dos/VITTEST.EXE
set -euo pipefail
vittest="$(realpath "$1")"
source "$(dirname "$(realpath "$0")")/dosbox_session.sh"
need_tools dosbox
enter_work_dir
frames=1000
for machine in "386 8000 386DX-40" "486_slow 25000 486DX2-66" "pentium_slow 55000 Pentium-90"; do
  read -r cputype cycles name <<<"$machine"
  rm -rf c && mkdir c && cp "$vittest" c/VITTEST.EXE && write_rc_bat c
  DOS_CYCLES=$cycles write_conf dos.conf "$PWD" "mount c $PWD/c" "c:" \
    "VITTEST $frames > OUT.TXT" "CALL RC.BAT"
  sed -i "s/^cputype=.*/cputype=$cputype/" dos.conf
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 600 dosbox -conf dos.conf -noconsole \
    >/dev/null 2>&1
  read -r first esc end _ < <(tr -d '\r' <c/TICKS.TXT)
  awk -v name="$name" -v cycles="$cycles" -v n="$frames" -v f="$first" -v e="$esc" -v t="$end" \
    -v rc="$(tr -d '\r\n' <c/RC.TXT)" 'BEGIN {
      hz = 1193182 / 65536
      printf "%-12s cycles %5d: exit code %s, lens %4.0f frames/s, %.1f s to the lens, %.1f s after it\n",
        name, cycles, rc, n / ((e - f) / hz), f / hz, (t - e) / hz }'
done
