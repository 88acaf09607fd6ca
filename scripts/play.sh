#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the intro (build/src/host/vitreous) and plays the show. Extra arguments go to the program.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
# --dos: VITREOUS.EXE in DOSBox, in a window with sound, at about a
# 486DX2-66's speed. DOSBox's prompt then waits on the end screen's empty
# top row (the keys pressed during the show are still pending, so nothing
# there waits for a key): "exit" or closing the window ends it.
if [ "${1:-}" = --dos ]; then
  "$top/scripts/dos.sh" >/dev/null
  conf="$(mktemp --suffix=.conf)"
  trap 'rm -f "$conf"' EXIT
  cat >"$conf" <<CONF
[sdl]
output=surface
[dosbox]
machine=svga_s3
memsize=4
[cpu]
core=normal
cputype=486_slow
cycles=fixed 25000
[sblaster]
oplmode=opl2
[autoexec]
mount c "$top/build-dos"
c:
VITREOUS
CONF
  dosbox -conf "$conf" -noconsole
  exit
fi
"$top/scripts/deps.sh" play
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DINTRO_TESTS=OFF -DINTRO_BENCH=OFF >&2
cmake --build "$top/build" --target intro >&2
exec "$top/build/src/host/vitreous" "$@"
