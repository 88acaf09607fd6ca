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
