// SPDX-License-Identifier: GPL-2.0-or-later
// The scenes' three drawing operations. None clears or waits: each call draws
// over what is on the screen.
#pragma once

#include <cstdint>

#include "video/screen_types.h"

namespace video {

// Picture column c, row r lands on screen (x + 1 + c, y + 1 + r); picture
// columns 0-318 only, colour 0 skipped, rows outside 0-199 and screen column 0
// never written.
void DrawTitle(const TitleColumnImage& image, int16_t x, int16_t y);
void DrawStrip(const StripColumnImage& image, int16_t x, int16_t y);

// The image's cell (r, c) lands on text row y + r, column x + c; cells off
// the 80×25 screen are not drawn.
void SlideTextScreen(const TextScreenImage& image, int16_t x, int16_t y);

}  // namespace video
