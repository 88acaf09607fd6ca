#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds build-dos/VITREOUS.EXE, the intro as a DOS program, with Debian's
# g++ (installed with DOSBox when missing). Also VITTEST.EXE, the tests'
# build that presses Esc from inside, and the tests' VECTORS.EXE and
# CONTRACT.EXE.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/deps.sh" dos
cmake -DBUILD="$top/build-dos" -DTOOLCHAIN="$top/cmake/dos-i386.cmake" -P "$top/cmake/dos_fresh.cmake" >&2
cmake -S "$top" -B "$top/build-dos" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$top/cmake/dos-i386.cmake" \
  -DCMAKE_BUILD_TYPE=Release >&2
cmake --build "$top/build-dos" >&2
echo "$top/build-dos/VITREOUS.EXE"
