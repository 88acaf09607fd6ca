#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds everything and runs every test.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/deps.sh"
# Every C++ file as clang-format writes it.
"$top/scripts/check_format.sh"
# Every file's copyright and licence known (its own SPDX line, or
# .reuse/dep5's), and every licence named there in LICENSES/.
(cd "$top" && reuse lint --quiet) || { (cd "$top" && reuse lint); exit 1; }
# ctest with a temporary folder of its own (TMPDIR), which the tests must
# leave as empty as they found it.
clean_ctest() {
  local tmp left status=0
  tmp="$(mktemp -d)"
  TMPDIR="$tmp" ctest "$@" || status=$?
  left="$(ls -A "$tmp")"
  rm -rf "$tmp"
  if [ -n "$left" ]; then
    echo "the tests left in their temporary folder:" $left >&2
    return 1
  fi
  return "$status"
}
# The build fails on any warning.
cmake -S "$top" -B "$top/build-test" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DINTRO_WERROR=ON
cmake --build "$top/build-test"
cd "$top/build-test"
clean_ctest --output-on-failure -j"$(nproc)"
# clang++ as a second compiler, warnings as errors, and the checks of
# .clang-tidy over src/ and tools/; the first finding fails the run.
CC=clang CXX=clang++ cmake -S "$top" -B "$top/build-clang" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DINTRO_WERROR=ON -DINTRO_BENCH=OFF
cmake --build "$top/build-clang"
run-clang-tidy -p "$top/build-clang" -quiet "$top/(src|tools)/" >"$top/build-clang/tidy.log" 2>&1 ||
  { grep -E "(warning|error):" "$top/build-clang/tidy.log" >&2; exit 1; }
echo "clang-tidy: no finding in src/ and tools/"
# The unit tests once more under AddressSanitizer and UndefinedBehaviorSanitizer
# (not the whole-program scripts: DOSBox, the installed package, the window);
# the first report fails the run.
cmake -S "$top" -B "$top/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DINTRO_SANITIZE=ON \
  -DINTRO_BENCH=OFF
cmake --build "$top/build-asan"
cd "$top/build-asan"
UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1" \
  clean_ctest -E '^(dos|install|live|movie_live)_' --output-on-failure -j"$(nproc)"
# The web page, and its tests in Debian's chromium.
"$top/scripts/web.sh"
"$top/tests/web/run.sh"
# The tests labelled `threads` again under ThreadSanitizer, in a build of
# only what they need (target threaded_tests); the first report fails the run.
cmake -S "$top" -B "$top/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DINTRO_TSAN=ON \
  -DINTRO_BENCH=OFF
cmake --build "$top/build-tsan" --target threaded_tests
cd "$top/build-tsan"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" clean_ctest -L threads --output-on-failure -j"$(nproc)"
