// SPDX-License-Identifier: GPL-2.0-or-later
// Where the live window puts the picture.
#include "host/live/screen/window_layout.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(FitPicture, LargestFourThirdsWithWholePixelColumnsCentred) {
  struct Case {
    int window_width, window_height;
    PictureRect expected;
  };
  const Case cases[] = {
      {960, 720, {0, 0, 960, 720}},        // the default: mode 13h at 3x
      {1280, 1024, {0, 32, 1280, 960}},    // too high: bars above and below
      {1920, 1080, {320, 60, 1280, 960}},  // 1440 wide would not be 320-whole
      {1000, 720, {20, 0, 960, 720}},     {640, 2000, {0, 760, 640, 480}},
      {300, 200, {17, 0, 266, 199}},  // below 1x: as large as fits
  };
  for (const Case& c : cases) {
    const PictureRect r = FitPicture(c.window_width, c.window_height);
    EXPECT_EQ(r.x, c.expected.x) << c.window_width << "x" << c.window_height;
    EXPECT_EQ(r.y, c.expected.y) << c.window_width << "x" << c.window_height;
    EXPECT_EQ(r.width, c.expected.width) << c.window_width << "x" << c.window_height;
    EXPECT_EQ(r.height, c.expected.height) << c.window_width << "x" << c.window_height;
  }
}

}  // namespace
}  // namespace host
