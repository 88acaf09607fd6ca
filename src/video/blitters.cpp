// SPDX-License-Identifier: GPL-2.0-or-later
// DrawTitle, DrawStrip and SlideTextScreen, straight into display and text
// memory. The loops run over every picture cell, as the period code did, so
// their cost does not depend on how much is clipped.
#include "video/blitters.h"

#include "pc/contract/display.h"
#include "video/vga_hardware.h"

namespace video {

namespace {

constexpr int kLastDrawnColumn = 318;  // picture column 319 is never drawn
constexpr int kFirstScreenColumn = 1;  // screen column 0 is never written

template <int Height>
void DrawColumnImage(const ColumnImage<Height>& image, int first_column, int last_column, int x,
                     int y) {
  for (int c = first_column; c <= last_column; ++c) {
    const int sx = x + 1 + c;
    for (int r = 0; r < Height; ++r) {
      const int sy = y + 1 + r;
      pc::SpendLoopSteps(1);
      if (sx < kFirstScreenColumn || sx >= kScreenColumns || sy < 0 || sy >= kScreenRows) continue;
      const uint8_t v = image.bytes[c * Height + r];
      if (v != 0) PutPixel(sy * kScreenColumns + sx, v);
    }
  }
}

}  // namespace

void DrawTitle(const TitleColumnImage& image, int16_t x, int16_t y) {
  // The title is only ever drawn at x >= 0; a negative x clips like a strip.
  DrawColumnImage(image, 0, kLastDrawnColumn - (x > 0 ? x : 0), x, y);
  pc::FrameDrawn();
}

void DrawStrip(const StripColumnImage& image, int16_t x, int16_t y) {
  DrawColumnImage(image, 0, kLastDrawnColumn, x, y);
  pc::FrameDrawn();
}

void SlideTextScreen(const TextScreenImage& image, int16_t x, int16_t y) {
  for (int r = 0; r < kTextScreenImageRows; ++r) {
    for (int c = 0; c < kTextScreenImageColumns; ++c) {
      pc::SpendLoopSteps(1);
      const int row = y + r, column = x + c;
      if (row < 0 || row >= pc::kTextRows || column < 0 || column >= pc::kTextColumns) continue;
      const int from = (r * kTextScreenImageColumns + c) * 2;
      const int to = (row * pc::kTextColumns + column) * 2;
      PutTextByte(to, image[from]);
      PutTextByte(to + 1, image[from + 1]);
    }
  }
  pc::FrameDrawn();
}

}  // namespace video
