// SPDX-License-Identifier: GPL-2.0-or-later
// Title shading: each pixel's colour comes from its row's gradient band, its
// letter coverage, whether it starts a letter's top edge, and the shadow's
// coverage where no letter is.
#include "title_picture.h"

#include <algorithm>
#include <string>

#include "glyph_raster.h"
#include "palette_layout.h"
#include "picture_frame.h"

namespace art {
namespace {

constexpr int kShadowOffsetColumns = 2;
constexpr int kShadowOffsetRows = 2;
constexpr int kLargestPixelSize = 64;
constexpr int kSmallestPixelSize = 8;
constexpr int kTrackingPx = 1;
// Coverage above which a pixel counts as inside a letter for the edge test.
constexpr float kInsideCoverage = 0.5f;

// A four-pointed glint: the tone of each pixel by its distance along an arm.
constexpr int kGlintArmPx = 3;
constexpr int kGlintToneByDistance[kGlintArmPx + 1] = {0, 0, 1, 2};

bool DrawGlint(int column, int row, ColumnImage* title, std::string* error) {
  if (column - kGlintArmPx < kTitleContentLeft || column + kGlintArmPx > kTitleContentRight ||
      row - kGlintArmPx < kTitleContentTop || row + kGlintArmPx > kTitleContentBottom) {
    *error = "glint at " + std::to_string(column) + "," + std::to_string(row) +
             " reaches into the margin";
    return false;
  }
  for (int d = -kGlintArmPx; d <= kGlintArmPx; ++d) {
    uint8_t tone = static_cast<uint8_t>(TitleGlintColour(kGlintToneByDistance[d < 0 ? -d : d]));
    title->at(column + d, row) = tone;
    title->at(column, row + d) = tone;
  }
  return true;
}

}  // namespace

bool BuildTitle(const ArtSource& source, ColumnImage* title, std::string* error) {
  const int box_width = kTitleContentRight - kTitleContentLeft + 1;
  const int box_height = kTitleContentBottom - kTitleContentTop + 1;
  TextRaster text;
  int size = kLargestPixelSize;
  for (; size >= kSmallestPixelSize; --size) {
    if (!RasterizeLine(source.title_font, source.title_text, size, kTrackingPx, Hinting::kSmooth,
                       &text, error))
      return false;
    if (text.ink.width + kShadowOffsetColumns <= box_width &&
        text.ink.height + kShadowOffsetRows <= box_height)
      break;
  }
  if (size < kSmallestPixelSize) {
    *error = "title text does not fit";
    return false;
  }
  const int left = kTitleContentLeft + (box_width - text.ink.width - kShadowOffsetColumns) / 2;
  const int top = kTitleContentTop + (box_height - text.ink.height - kShadowOffsetRows) / 2;
  const Coverage& ink = text.ink;

  *title = BlankPicture(kTitleRows);
  for (int c = kTitleContentLeft; c <= kTitleContentRight; ++c)
    for (int r = kTitleContentTop; r <= kTitleContentBottom; ++r) {
      const int x = c - left;
      const int y = r - top;
      const int step = CoverageStep(ink.Sample(x, y));
      const int level = std::clamp(y * kTitleShadeLevels / ink.height, 0, kTitleShadeLevels - 1);
      if (step == kCoverageSteps) {
        bool top_edge = ink.Sample(x, y - 1) < kInsideCoverage;
        title->at(c, r) = static_cast<uint8_t>(top_edge ? TitleHighlightColour(level)
                                                        : TitleInkColour(level, step));
        continue;
      }
      uint8_t colour = kMarginColour;
      const int shadow = CoverageStep(ink.Sample(x - kShadowOffsetColumns, y - kShadowOffsetRows));
      if (step > 0) {
        // An edge blends with what lies behind it: mostly shadow, or margin.
        colour = static_cast<uint8_t>(shadow > kCoverageSteps / 2
                                          ? TitleEdgeOverShadowColour(level, step)
                                          : TitleInkColour(level, step));
      } else if (shadow > 0) {
        colour = static_cast<uint8_t>(TitleShadowColour(shadow));
      }
      title->at(c, r) = colour;
    }
  for (const auto& [column, row] : source.title_glints)
    if (!DrawGlint(column, row, title, error)) return false;
  return true;
}

}  // namespace art
