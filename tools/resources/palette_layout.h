// SPDX-License-Identifier: GPL-2.0-or-later
// Where each picture's colours sit in the palette. The pictures index these
// ranges directly, so the palette and the pictures are built from one plan:
//   0 transparent, 1-64 title ink, 65-80 title top edges, 81 margin,
//   82-85 title shadow, 86-88 glints, 96-113 / 128-145 / 160-177 the strips,
//   200-247 title edges over the shadow; every other entry is unused and black.
#pragma once

namespace art {

// Colour 0 is transparent for the blitters; the pictures use it only in their
// last column, which is never drawn. Colour 81 is the black margin.
inline constexpr int kTransparentColour = 0;
inline constexpr int kMarginColour = 81;

// Coverage steps of an anti-aliased edge: step 1 is a quarter of the ink on
// black, step kCoverageSteps the full ink.
inline constexpr int kCoverageSteps = 4;

// Title: kTitleShadeLevels bands of the vertical gradient, each with its
// coverage steps, then one lighter tone per band for the top edges, then the
// drop shadow's coverage steps.
inline constexpr int kTitleShadeLevels = 16;
inline constexpr int kTitleInkFirst = 1;  // 1..64
inline constexpr int kTitleHighlightFirst = kTitleInkFirst + kTitleShadeLevels * kCoverageSteps;
inline constexpr int kTitleShadowFirst = 82;  // 82..85, just past the margin
// Letter edges over the shadow: the partial coverage steps of each band,
// blended with the shadow instead of the black margin.
inline constexpr int kTitleEdgeOverShadowFirst = 200;  // 200..247
// Glints: the glass catching the light, brightest tone first.
inline constexpr int kTitleGlintFirst = 86;
inline constexpr int kTitleGlintTones = 3;
static_assert(kTitleShadowFirst + kCoverageSteps <= kTitleGlintFirst);
static_assert(kTitleHighlightFirst + kTitleShadeLevels == kMarginColour);

// Strips: each has its own block of kStripBands bands × coverage steps. Their
// edges have fewer steps than the title's: the first strip must pack small.
inline constexpr int kStripCount = 3;
inline constexpr int kStripBands = 6;
inline constexpr int kStripCoverageSteps = 3;
inline constexpr int kStripFirst[kStripCount] = {96, 128, 160};
inline constexpr int kStripBlockColours = kStripBands * kStripCoverageSteps;
static_assert(kTitleGlintFirst + kTitleGlintTones <= kStripFirst[0]);
static_assert(kStripFirst[0] + kStripBlockColours <= kStripFirst[1]);
static_assert(kStripFirst[1] + kStripBlockColours <= kStripFirst[2]);
static_assert(kStripFirst[2] + kStripBlockColours <= kTitleEdgeOverShadowFirst);
static_assert(kTitleEdgeOverShadowFirst + kTitleShadeLevels * (kCoverageSteps - 1) <= 256);

constexpr int TitleInkColour(int level, int step) {
  return kTitleInkFirst + level * kCoverageSteps + (step - 1);
}
constexpr int TitleHighlightColour(int level) {
  return kTitleHighlightFirst + level;
}
constexpr int TitleShadowColour(int step) {
  return kTitleShadowFirst + (step - 1);
}
constexpr int TitleEdgeOverShadowColour(int level, int step) {
  return kTitleEdgeOverShadowFirst + level * (kCoverageSteps - 1) + (step - 1);
}
constexpr int TitleGlintColour(int tone) {
  return kTitleGlintFirst + tone;
}
constexpr int StripInkColour(int strip, int band, int step) {
  return kStripFirst[strip] + band * kStripCoverageSteps + (step - 1);
}

}  // namespace art
