#!/usr/bin/env bash
# Builds the intro and plays the show. Extra arguments go to the program.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/deps.sh" play
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DINTRO_TESTS=OFF -DINTRO_BENCH=OFF >&2
cmake --build "$top/build" --target intro >&2
exec "$top/build/src/host/intro" "$@"
