#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Fails, naming the files, when a C++ file of the sources, tools, tests or
# benchmarks is not as clang-format writes it with the repository's
# .clang-format (clang-format -i FILE mends one).
set -euo pipefail
cd "$(dirname "$0")/.."
find src tools tests bench -path tests/web/node_modules -prune -o \( -name '*.cpp' -o -name '*.h' \) \
  -type f -print0 | xargs -0 clang-format --dry-run -Werror
echo "format: every file as clang-format writes it"
