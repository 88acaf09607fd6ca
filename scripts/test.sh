#!/usr/bin/env bash
# Builds everything and runs every test.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/deps.sh"
cmake -S "$top" -B "$top/build-test" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$top/build-test"
cd "$top/build-test"
ctest --output-on-failure -j"$(nproc)"
# The web page, and its tests in Debian's chromium.
"$top/scripts/web.sh"
"$top/tests/web/run.sh"
# The tests labelled `threads` again under ThreadSanitizer, in a build of
# only what they need (target threaded_tests); the first report fails the run.
cmake -S "$top" -B "$top/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DINTRO_TSAN=ON \
  -DINTRO_BENCH=OFF
cmake --build "$top/build-tsan" --target threaded_tests
cd "$top/build-tsan"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ctest -L threads --output-on-failure -j"$(nproc)"
