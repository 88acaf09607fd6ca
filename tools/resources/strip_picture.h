// SPDX-License-Identifier: GPL-2.0-or-later
// The three text strips: one anti-aliased line each, in the strip's own ramp,
// on the black margin colour.
#pragma once

#include <string>

#include "art_source.h"
#include "picture_types.h"

namespace art {

inline constexpr int kStripContentLeft = 10;
inline constexpr int kStripContentRight = 308;
inline constexpr int kStripContentTop = 2;
inline constexpr int kStripContentBottom = 17;

// strip is 0, 1 or 2 (LINE2, LINE3, LINE4).
bool BuildStrip(const ArtSource& source, int strip, ColumnImage* picture, std::string* error);

}  // namespace art
