// SPDX-License-Identifier: GPL-2.0-or-later
// Ramps of the palette: each picture's ink in bands, each band in coverage steps.
#include "palette_builder.h"

#include <cmath>

#include "palette_layout.h"

namespace art {
namespace {

// How far a top-edge tone leans from the ink towards the highlight colour.
constexpr float kHighlightMix = 0.8f;

int Round(float v) {
  return static_cast<int>(std::lround(v));
}

Rgb Scale(Rgb c, float f) {
  return {Round(c.r * f), Round(c.g * f), Round(c.b * f)};
}

Rgb Mix(Rgb a, Rgb b, float f) {
  return {Round(a.r + f * (b.r - a.r)), Round(a.g + f * (b.g - a.g)), Round(a.b + f * (b.b - a.b))};
}

// Centre of band `band` of `bands`, as a gradient position.
float BandCentre(int band, int bands) {
  return (band + 0.5f) / static_cast<float>(bands);
}

float StepShare(int step, int steps = kCoverageSteps) {
  return static_cast<float>(step) / static_cast<float>(steps);
}

}  // namespace

Palette BuildPalette(const ArtSource& source) {
  Palette palette{};
  for (int level = 0; level < kTitleShadeLevels; ++level) {
    Rgb ink = SampleKeys(source.title_ink, BandCentre(level, kTitleShadeLevels));
    for (int step = 1; step <= kCoverageSteps; ++step)
      palette[TitleInkColour(level, step)] = Scale(ink, StepShare(step));
    palette[TitleHighlightColour(level)] = Mix(ink, source.title_highlight, kHighlightMix);
    for (int step = 1; step < kCoverageSteps; ++step)
      palette[TitleEdgeOverShadowColour(level, step)] =
          Mix(source.title_shadow, ink, StepShare(step));
  }
  for (int step = 1; step <= kCoverageSteps; ++step)
    palette[TitleShadowColour(step)] = Scale(source.title_shadow, StepShare(step));
  for (int tone = 0; tone < kTitleGlintTones; ++tone)
    palette[TitleGlintColour(tone)] = Mix(source.title_highlight, source.title_shadow,
                                          static_cast<float>(tone) / kTitleGlintTones);
  for (int strip = 0; strip < kStripCount; ++strip)
    for (int band = 0; band < kStripBands; ++band) {
      Rgb ink =
          SampleKeys(source.strip_ink[static_cast<size_t>(strip)], BandCentre(band, kStripBands));
      for (int step = 1; step <= kStripCoverageSteps; ++step)
        palette[StripInkColour(strip, band, step)] =
            Scale(ink, StepShare(step, kStripCoverageSteps));
    }
  palette[kTransparentColour] = {};
  palette[kMarginColour] = {};
  return palette;
}

std::vector<uint8_t> PaletteBytes(const Palette& palette) {
  std::vector<uint8_t> bytes;
  for (const Rgb& c : palette) {
    bytes.push_back(static_cast<uint8_t>(c.r));
    bytes.push_back(static_cast<uint8_t>(c.g));
    bytes.push_back(static_cast<uint8_t>(c.b));
  }
  return bytes;
}

}  // namespace art
