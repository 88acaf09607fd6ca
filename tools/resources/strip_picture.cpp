// SPDX-License-Identifier: GPL-2.0-or-later
// Strip setting: the type size is the largest at which a probe of the tallest
// capital and the deepest descender fits the strip's rows, and the baseline
// follows from that probe, so the three lines (when none is too wide) share
// size and baseline and read as one set of type.
#include "strip_picture.h"

#include <algorithm>

#include "glyph_raster.h"
#include "palette_layout.h"
#include "picture_frame.h"

namespace art {
namespace {

constexpr char kCapitalProbe[] = "H";
constexpr char kLineProbe[] = "Hp";
constexpr int kLargestPixelSize = 40;
constexpr int kSmallestPixelSize = 6;
constexpr int kTrackingPx = 0;

}  // namespace

bool BuildStrip(const ArtSource& source, int strip, ColumnImage* picture, std::string* error) {
  const int box_width = kStripContentRight - kStripContentLeft + 1;
  const int box_height = kStripContentBottom - kStripContentTop + 1;
  const std::string& words = source.strip_text[static_cast<size_t>(strip)];
  TextRaster probe;
  TextRaster capital;
  TextRaster text;
  int size = kLargestPixelSize;
  for (; size >= kSmallestPixelSize; --size) {
    if (!RasterizeLine(source.strip_font, kLineProbe, size, kTrackingPx, Hinting::kCrisp, &probe,
                       error))
      return false;
    if (probe.ink.height > box_height) continue;
    if (!RasterizeLine(source.strip_font, kCapitalProbe, size, kTrackingPx, Hinting::kCrisp,
                       &capital, error) ||
        !RasterizeLine(source.strip_font, words, size, kTrackingPx, Hinting::kCrisp, &text, error))
      return false;
    if (text.ink.width <= box_width) break;
  }
  if (size < kSmallestPixelSize) {
    *error = "strip text does not fit: " + words;
    return false;
  }
  const int baseline = kStripContentTop + (box_height - probe.ink.height) / 2 + probe.baseline_row;
  const int cap_top = baseline - capital.baseline_row;
  const int cap_height = capital.ink.height;
  const int left = kStripContentLeft + (box_width - text.ink.width) / 2;
  const int top = baseline - text.baseline_row;

  *picture = BlankPicture(kStripRows);
  for (int c = kStripContentLeft; c <= kStripContentRight; ++c)
    for (int r = kStripContentTop; r <= kStripContentBottom; ++r) {
      const int step = CoverageStep(text.ink.Sample(c - left, r - top), kStripCoverageSteps);
      if (step == 0) continue;
      const int band = std::clamp((r - cap_top) * kStripBands / cap_height, 0, kStripBands - 1);
      picture->at(c, r) = static_cast<uint8_t>(StripInkColour(strip, band, step));
    }
  return true;
}

}  // namespace art
