// SPDX-License-Identifier: GPL-2.0-or-later
// Sets one line of text in an outline font through FreeType, anti-aliased.
#pragma once

#include <string>
#include <string_view>

#include "picture_types.h"

namespace art {

// Smooth keeps the outlines' own shapes (only vertical hinting): for large
// type. Crisp snaps stems to whole pixels both ways: small type reads better
// and its columns repeat, which packs smaller.
enum class Hinting { kSmooth, kCrisp };

struct TextRaster {
  Coverage ink{0, 0};    // cropped to the inked pixels
  int baseline_row = 0;  // row of the baseline inside ink (may lie below it)
};

// Renders text (ASCII) at pixel_size with tracking_px extra pixels between
// letters, hinted as asked. False with *error set when the font cannot be loaded or a glyph is
// missing.
bool RasterizeLine(const std::string& font_path, std::string_view text, int pixel_size,
                   int tracking_px, Hinting hinting, TextRaster* out, std::string* error);

}  // namespace art
