// SPDX-License-Identifier: GPL-2.0-or-later
// The VGA's 8×16 text-mode font for code page 437, made at build time from
// Debian's unifont by tools/font/make_font.
#pragma once

#include <cstdint>

#include "cp437/cp437.h"

namespace host {

inline constexpr int kGlyphWidthPixels = 8;
inline constexpr int kGlyphHeightRows = 16;

// kCp437Glyphs[ch][row]: one byte a scan line, bit 7 the leftmost pixel.
extern const uint8_t kCp437Glyphs[cp437::kCp437CharCount][kGlyphHeightRows];

}  // namespace host
