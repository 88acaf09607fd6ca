// SPDX-License-Identifier: GPL-2.0-or-later
// CopyScreen's word count.
#include "video/video_services.h"

#include <gtest/gtest.h>

#include <array>

// Copies from a buffer of ABh into a zeroed one and counts the ABh bytes that arrive; an odd last
// byte is left out, so 7 copies 6 and 1 copies nothing.
TEST(CopyScreenTest, CopiesWholeWordsOnly) {
  struct Case {
    uint16_t count;
    size_t copied;
  } cases[] = {{0, 0}, {1, 0}, {2, 2}, {7, 6}, {64'000, 64'000}, {64'001, 64'000}};
  for (const Case& c : cases) {
    static std::array<uint8_t, 64'002> from, to;
    from.fill(0xAB);
    to.fill(0);
    video::CopyScreen(from.data(), to.data(), c.count);
    EXPECT_EQ(std::count(to.begin(), to.end(), 0xAB), static_cast<long>(c.copied)) << c.count;
  }
}
