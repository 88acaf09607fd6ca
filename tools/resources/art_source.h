// SPDX-License-Identifier: GPL-2.0-or-later
// The words, fonts and colour keys of the pictures, read from art.txt.
//
// One setting per line, "key value", '#' starts a comment line:
//   title_font PATH / strip_font PATH     outline fonts for FreeType
//   title TEXT / strip1..strip3 TEXT      the words of each picture
//   title_ink POS R G B                   gradient keys, top (0) to bottom (1)
//   strip1_ink..strip3_ink POS R G B      each strip's gradient keys
//   title_highlight R G B                 tone the top edges lean towards
//   title_shadow R G B                    the drop shadow
//   title_glint COLUMN ROW                a glint centred on that title pixel
// Components are DAC values 0-63; gradient keys come in rising position order.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "palette_layout.h"
#include "picture_types.h"
#include "source_error.h"

namespace art {

struct ColourKey {
  float position = 0.0f;  // 0 = top of the letters, 1 = bottom
  Rgb colour;
};

struct ArtSource {
  std::string title_font;
  std::string strip_font;
  std::string title_text;
  std::array<std::string, kStripCount> strip_text;
  std::vector<ColourKey> title_ink;
  std::array<std::vector<ColourKey>, kStripCount> strip_ink;
  Rgb title_highlight;
  Rgb title_shadow;
  std::vector<std::array<int, 2>> title_glints;  // column, row
};

// Fills *art from text; false with *error set on the first bad or missing setting.
bool ParseArtSource(std::string_view text, ArtSource* art, SourceError* error);

// The colour at position t (0-1) between the keys, linearly interpolated.
Rgb SampleKeys(const std::vector<ColourKey>& keys, float t);

}  // namespace art
