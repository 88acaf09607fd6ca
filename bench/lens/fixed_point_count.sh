#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The instructions the lens table in fixed point takes (the path of a PC
# without a coprocessor), counted by valgrind's callgrind in a native 32-bit
# build for a 386 with the DOS build's optimisation: the same code as in
# VITREOUS.EXE but for the operand-size prefixes of 16-bit code. Figures, no
# pass or fail.
#   bench/lens/fixed_point_count.sh
set -euo pipefail
src="$(dirname "$(realpath "$0")")/../../src"
command -v valgrind >/dev/null || { echo "no valgrind" >&2; exit 77; }
work="$(mktemp -d /tmp/fixed_point_count.XXXXXX)"
trap 'rm -rf "$work"' EXIT
cat >"$work/main.cpp" <<'MAIN'
#include "lens/lens_table.h"
namespace pc {
bool HasCoprocessor() { return false; }
}
int main() {
  lens::BuildLensTable();
  return lens::GetLensTable()[30 * 60 + 5] == 15 ? 0 : 1;
}
MAIN
g++ -m32 -march=i386 -O3 -std=c++20 -fno-pie -no-pie -I"$src" "$work/main.cpp" \
  "$src/lens/lens_table_fixed.cpp" "$src/lens/lens_table.cpp" -o "$work/count"
valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" "$work/count" 2>/dev/null
instructions="$(callgrind_annotate --inclusive=yes "$work/callgrind.out" 2>/dev/null |
  awk '/LensTableInFixedPoint/ { gsub(",", "", $1); print $1; exit }')"
awk -v n="$instructions" 'BEGIN {
  printf "lens table in fixed point: %d instructions, %.1f a sample (90 x 90 samples)\n", n, n / 8100 }'
