// SPDX-License-Identifier: GPL-2.0-or-later
// A frame's pixels go only where there is room for all of them.
#include "host/live/screen/frame_pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "host/picture/text_screen.h"
#include "random_frame.h"

namespace host {
namespace {

constexpr uint32_t kUntouched = 0xDEADBEEF;

struct Case {
  uint8_t mode;
  int width, height;
};
constexpr Case kCases[] = {{pc::kModeGraphics13h, pc::kScreenWidth, pc::kScreenHeight},
                           {pc::kModeText03h, kTextScreenWidthPixels, kTextScreenHeightPixels}};

TEST(FramePixels, FillTheFramesOwnSizeAndNothingBeyond) {
  for (const Case& c : kCases) {
    const auto frame = RandomFrame(c.mode, 7);
    const size_t size = static_cast<size_t>(c.width) * c.height;
    std::vector<uint32_t> rgb(kTextScreenPixels + 1, kUntouched);
    int width = -1, height = -1;
    ASSERT_TRUE(FramePixels(*frame, true, rgb, &width, &height)) << int{c.mode};
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    EXPECT_TRUE(std::all_of(rgb.begin() + size, rgb.end(), [](uint32_t p) {
      return p == kUntouched;
    })) << int{c.mode};
    EXPECT_FALSE(
        std::all_of(rgb.begin(), rgb.begin() + size, [](uint32_t p) { return p == kUntouched; }));
  }
}

// One pixel short of the frame's size: nothing is written, not even the
// pixels there is room for, and the size says no picture.
TEST(FramePixels, RefuseRoomTooSmallAndWriteNothing) {
  for (const Case& c : kCases) {
    const auto frame = RandomFrame(c.mode, 8);
    std::vector<uint32_t> memory(kTextScreenPixels, kUntouched);
    const std::span<uint32_t> rgb(memory.data(), static_cast<size_t>(c.width) * c.height - 1);
    int width = -1, height = -1;
    EXPECT_FALSE(FramePixels(*frame, true, rgb, &width, &height)) << int{c.mode};
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_TRUE(std::all_of(memory.begin(), memory.end(), [](uint32_t p) {
      return p == kUntouched;
    })) << int{c.mode};
  }
  int width = -1, height = -1;
  EXPECT_FALSE(FramePixels(*RandomFrame(pc::kModeText03h, 9), false, {}, &width, &height));
}

}  // namespace
}  // namespace host
