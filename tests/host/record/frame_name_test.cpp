// SPDX-License-Identifier: GPL-2.0-or-later
// A recording's frame names: six digits as they have always been, and past
// 999999 names that still sort in the frames' order.
#include "host/record/frame_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

TEST(FrameName, SixDigitsThenNamesThatStillSort) {
  const struct {
    uint32_t frame;
    const char* name;
  } cases[] = {
      {0, "000000.png"},
      {42, "000042.png"},
      {99'999, "099999.png"},
      {100'000, "100000.png"},
      {999'999, "999999.png"},
      {1'000'000, "a1000000.png"},
      {9'999'999, "a9999999.png"},
      {10'000'000, "b10000000.png"},
      {70'100'000, "b70100000.png"},
      {4'294'967'295u, "d4294967295.png"},
  };
  std::vector<std::string> names;
  for (const auto& c : cases) {
    EXPECT_EQ(host::FrameFileName(c.frame, "png"), c.name);
    names.push_back(host::FrameFileName(c.frame, "png"));
  }
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_EQ(host::FrameFileName(1'000'001, "vram"), "a1000001.vram");
}

}  // namespace
