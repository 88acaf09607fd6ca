// SPDX-License-Identifier: GPL-2.0-or-later
// Code page 437, the character set of the VGA's text mode, as Unicode code
// points: used by the font tool to pick glyphs and by terminal output.
#pragma once

#include <cstdint>

namespace cp437 {

inline constexpr int kCp437CharCount = 256;

// What each character byte looks like on a VGA text screen, as a Unicode code
// point. 00h shows as a blank, so it maps to U+0020 rather than to NUL; the
// graphic symbols the VGA shows for 01h-1Fh and 7Fh are given instead of the
// control codes.
extern const uint16_t kCp437ToUnicode[kCp437CharCount];

}  // namespace cp437
