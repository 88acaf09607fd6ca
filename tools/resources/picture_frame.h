// SPDX-License-Identifier: GPL-2.0-or-later
// The empty frame every picture starts from: margin colour everywhere, and
// colour 0 in the last column, which the blitters never draw.
#pragma once

#include "palette_layout.h"
#include "picture_types.h"

namespace art {

inline constexpr int kUndrawnColumn = kScreenColumns - 1;

inline ColumnImage BlankPicture(int rows) {
  ColumnImage image(rows);
  for (int c = 0; c < kScreenColumns; ++c)
    for (int r = 0; r < rows; ++r)
      image.at(c, r) = c == kUndrawnColumn ? kTransparentColour : kMarginColour;
  return image;
}

// Coverage 0-1 as a step 0..steps (0 = none).
inline int CoverageStep(float coverage, int steps = kCoverageSteps) {
  int step = static_cast<int>(coverage * static_cast<float>(steps) + 0.5f);
  return step < 0 ? 0 : (step > steps ? steps : step);
}

}  // namespace art
