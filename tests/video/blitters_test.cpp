// SPDX-License-Identifier: GPL-2.0-or-later
// The blitters against a slow, obvious statement of where each pixel lands.
#include "video/blitters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "intro/resources.h"
#include "pc/clock.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace {

// A picture with some transparent pixels, and a screen with a pattern on it.
template <typename Image>
Image MakeImage(unsigned seed) {
  Image image;
  std::mt19937 random(seed);
  for (uint8_t& b : image.bytes)
    b = static_cast<uint8_t>(random() % 5 == 0 ? 0 : random() % 255 + 1);
  return image;
}

void FillScreenWithPattern() {
  for (size_t i = 0; i < pc::kDisplayBytes; ++i)
    pc::DisplayMemory()[i] = static_cast<uint8_t>(i * 7);
}

// What the screen must hold after drawing image at (x, y) over the pattern.
template <typename Image>
uint8_t Expected(const Image& image, int x, int y, int sx, int sy) {
  const uint8_t pattern = static_cast<uint8_t>((sy * 320 + sx) * 7);
  const int c = sx - x - 1, r = sy - y - 1;
  if (sx < 1 || c < 0 || c > 318 || r < 0 || r >= Image::kHeight) return pattern;
  const uint8_t v = image.bytes[c * Image::kHeight + r];
  return v ? v : pattern;
}

template <typename Image>
void ExpectDrawnAsStated(const Image& image, int x, int y) {
  int wrong = 0;
  for (int sy = 0; sy < 200; ++sy)
    for (int sx = 0; sx < 320; ++sx)
      if (pc::DisplayMemory()[sy * 320 + sx] != Expected(image, x, y, sx, sy)) ++wrong;
  EXPECT_EQ(wrong, 0) << "at (" << x << ", " << y << ")";
}

class BlittersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::ResetMachine();
    pc::SetVideoModeBios(pc::kModeGraphics13h);
  }
};

TEST_F(BlittersTest, TitleLandsAndClipsAsStated) {
  const auto title = MakeImage<video::TitleColumnImage>(1);
  for (auto [x, y] : {std::pair{0, 13},
                      {200, 140},
                      {318, 0},
                      {319, 10},
                      {400, 0},
                      {4, 42},
                      {0, -30},
                      {0, 97},
                      {10, 199},
                      {-5, 20}}) {
    FillScreenWithPattern();
    video::DrawTitle(title, static_cast<int16_t>(x), static_cast<int16_t>(y));
    ExpectDrawnAsStated(title, x, y);
  }
}

TEST_F(BlittersTest, StripLandsAndClipsAsStated) {
  const auto strip = MakeImage<video::StripColumnImage>(2);
  for (auto [x, y] : {std::pair{-3, 70},
                      {-3, 190},
                      {320, 100},
                      {319, 100},
                      {318, 100},
                      {-318, 5},
                      {-319, 5},
                      {-200, 130},
                      {321, 70},
                      {1, -20},
                      {1, -19}}) {
    FillScreenWithPattern();
    video::DrawStrip(strip, static_cast<int16_t>(x), static_cast<int16_t>(y));
    ExpectDrawnAsStated(strip, x, y);
  }
}

TEST_F(BlittersTest, EndScreenSlidesInFromTheBottomRight) {
  pc::SetVideoModeBios(pc::kModeText03h);
  auto cell = [](int row, int column) { return pc::TextMemory() + (row * 80 + column) * 2; };
  auto image_cell = [](int r, int c) { return intro::kEndScreen + (r * 80 + c) * 2; };
  for (auto [x, y] : {std::pair{75, 26}, {72, 25}}) {
    video::SlideTextScreen(intro::kEndScreen, static_cast<int16_t>(x), static_cast<int16_t>(y));
    for (size_t i = 0; i < pc::kTextBytes; i += 2) ASSERT_EQ(pc::TextMemory()[i + 1], 0x07);
  }
  video::SlideTextScreen(intro::kEndScreen, 69, 24);
  for (int c = 0; c <= 10; ++c) {
    EXPECT_EQ(cell(24, 69 + c)[0], image_cell(0, c)[0]);
    EXPECT_EQ(cell(24, 69 + c)[1], image_cell(0, c)[1]);
  }
  EXPECT_EQ(cell(24, 68)[1], 0x07);
  video::SlideTextScreen(intro::kEndScreen, 0, 1);
  EXPECT_EQ(std::memcmp(cell(1, 0), intro::kEndScreen, 24 * 160), 0);
  for (int c = 0; c < 80; ++c) EXPECT_EQ(cell(0, c)[0], 0x20) << c;
}

}  // namespace
