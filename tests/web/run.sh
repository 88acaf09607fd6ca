#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The web page's size and browser tests (build the page first: scripts/web.sh).
# puppeteer-core comes from npm, pinned by package-lock.json; the browser is
# Debian's chromium.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here"
if [ ! -d node_modules/puppeteer-core ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
./page_size.sh
node --test page.test.js
