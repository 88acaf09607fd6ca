// SPDX-License-Identifier: GPL-2.0-or-later
// FreeType front end: lays glyphs along a baseline and merges their coverage.
#include "glyph_raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <climits>
#include <vector>

namespace art {
namespace {

constexpr int kSubpixelsPerPixel = 64;  // FreeType's 26.6 fixed point

struct PlacedGlyph {
  int left = 0;
  int top = 0;  // rows above the baseline
  int width = 0;
  int height = 0;
  std::vector<uint8_t> gray;
};

}  // namespace

bool RasterizeLine(const std::string& font_path, std::string_view text, int pixel_size,
                   int tracking_px, Hinting hinting, TextRaster* out, std::string* error) {
  const FT_Int32 load_flags = hinting == Hinting::kCrisp
                                  ? FT_LOAD_TARGET_NORMAL | FT_LOAD_FORCE_AUTOHINT
                                  : FT_LOAD_TARGET_LIGHT;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    *error = "FreeType does not start";
    return false;
  }
  FT_Face face = nullptr;
  if (FT_New_Face(library, font_path.c_str(), 0, &face) != 0) {
    FT_Done_FreeType(library);
    *error = "cannot load font " + font_path;
    return false;
  }
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixel_size));

  std::vector<PlacedGlyph> glyphs;
  long pen_x = 0;  // 26.6
  FT_UInt previous = 0;
  bool ok = true;
  for (char ch : text) {
    FT_UInt index = FT_Get_Char_Index(face, static_cast<unsigned char>(ch));
    if (index == 0) {
      *error = std::string("font has no glyph for '") + ch + "'";
      ok = false;
      break;
    }
    if (previous != 0 && FT_HAS_KERNING(face)) {
      FT_Vector kern;
      FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &kern);
      pen_x += kern.x;
    }
    if (FT_Load_Glyph(face, index, load_flags) != 0 ||
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
      *error = std::string("cannot render '") + ch + "'";
      ok = false;
      break;
    }
    const FT_GlyphSlot slot = face->glyph;
    PlacedGlyph glyph;
    glyph.left = static_cast<int>(pen_x / kSubpixelsPerPixel) + slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = static_cast<int>(slot->bitmap.width);
    glyph.height = static_cast<int>(slot->bitmap.rows);
    for (int y = 0; y < glyph.height; ++y)
      for (int x = 0; x < glyph.width; ++x)
        glyph.gray.push_back(slot->bitmap.buffer[y * slot->bitmap.pitch + x]);
    glyphs.push_back(std::move(glyph));
    pen_x += slot->advance.x + tracking_px * kSubpixelsPerPixel;
    previous = index;
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  if (!ok) return false;

  // Crop to the inked pixels.
  int min_x = INT_MAX, max_x = INT_MIN, min_y = INT_MAX, max_y = INT_MIN;
  for (const PlacedGlyph& g : glyphs)
    for (int y = 0; y < g.height; ++y)
      for (int x = 0; x < g.width; ++x)
        if (g.gray[static_cast<size_t>(y * g.width + x)] != 0) {
          min_x = std::min(min_x, g.left + x);
          max_x = std::max(max_x, g.left + x);
          min_y = std::min(min_y, y - g.top);
          max_y = std::max(max_y, y - g.top);
        }
  if (min_x > max_x) {
    *error = "text leaves no ink";
    return false;
  }
  out->ink = Coverage(max_x - min_x + 1, max_y - min_y + 1);
  out->baseline_row = -min_y;
  for (const PlacedGlyph& g : glyphs)
    for (int y = 0; y < g.height; ++y)
      for (int x = 0; x < g.width; ++x) {
        // Blank pixels may lie outside the inked box; they add nothing.
        const uint8_t gray = g.gray[static_cast<size_t>(y * g.width + x)];
        if (gray == 0) continue;
        float& cell = out->ink.at(g.left + x - min_x, y - g.top - min_y);
        cell = std::min(1.0f, cell + gray / 255.0f);
      }
  return true;
}

}  // namespace art
