// SPDX-License-Identifier: GPL-2.0-or-later
// The title: the logotype set in a bold outline font, shaded with a vertical
// gradient, lighter top edges and a drop shadow, inside its black margin.
#pragma once

#include <string>

#include "art_source.h"
#include "picture_types.h"

namespace art {

// Content stays inside columns kTitleContentLeft..kTitleContentRight and
// rows kTitleContentTop..kTitleContentBottom; everything around is margin.
inline constexpr int kTitleContentLeft = 32;
inline constexpr int kTitleContentRight = 286;
inline constexpr int kTitleContentTop = 15;
inline constexpr int kTitleContentBottom = 44;

bool BuildTitle(const ArtSource& source, ColumnImage* title, std::string* error);

}  // namespace art
