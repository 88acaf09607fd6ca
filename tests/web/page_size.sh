#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The four files a static host serves for the page, gzip -9, at most 64 KiB
# together (the size of a 64k intro). Prints each file's figure; fails when
# one is missing or the sum is over.
#   tests/web/page_size.sh [PAGE_DIR]   (default build-web, after scripts/web.sh)
set -euo pipefail
top="$(cd "$(dirname "$0")/../.." && pwd)"
page="${1:-${INTRO_WEB_DIR:-$top/build-web}}"
limit=65536
total=0
for file in index.html intro.js intro.wasm sound_worklet.js; do
  if [ ! -f "$page/$file" ]; then
    echo "page size: $page/$file is missing (run scripts/web.sh)" >&2
    exit 1
  fi
  bytes=$(gzip -9c "$page/$file" | wc -c)
  printf 'page size: %-16s %7d bytes gzip -9 (%d plain)\n' "$file" "$bytes" "$(wc -c <"$page/$file")"
  total=$((total + bytes))
done
printf 'page size: %-16s %7d bytes gzip -9, at most %d\n' "together" "$total" "$limit"
if [ "$total" -gt "$limit" ]; then
  echo "page size: the page is $((total - limit)) bytes over $limit" >&2
  exit 1
fi
