#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the web page into build-web/: index.html and what it loads
# (intro.js, intro.wasm, sound_worklet.js), all a static host needs; and
# vitreous.html, the same page in one file, which plays from the disk.
# Installs Debian's emscripten when it is missing.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
out="$top/build-web"
work="$out/.build"

"$top/scripts/deps.sh" web
# Debian's emscripten runs its optimizer under node with Debian's node modules.
export NODE_PATH=/usr/share/nodejs

mkdir -p "$work"
# The text-mode glyphs, by the native font tool (it needs only the code page).
font="$work/cp437_font_data.cpp"
if [ ! -f "$font" ] || [ "$top/tools/font/make_font.cpp" -nt "$font" ] ||
  [ "$top/src/cp437/cp437.cpp" -nt "$font" ]; then
  g++ -std=c++20 -O2 -I"$top/src" "$top/tools/font/make_font.cpp" "$top/src/cp437/cp437.cpp" \
    -o "$work/make_font"
  "$work/make_font" /usr/share/unifont/unifont.hex "$font.new"
  mv "$font.new" "$font"
fi

# The top-level build under emcmake builds the page's folders and the page.
emcmake cmake -S "$top" -B "$work/page" -G Ninja -DFONT_CPP="$font" -DPAGE_DIR="$out" >/dev/null
cmake --build "$work/page"
echo "the page is in $out (index.html, intro.js, intro.wasm, sound_worklet.js; vitreous.html alone)"
