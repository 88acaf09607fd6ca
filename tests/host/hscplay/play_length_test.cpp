// SPDX-License-Identifier: GPL-2.0-or-later
// hscplay's play length over the song-length finder: the thirty-minute cap
// of its search, and each further pass from the entry the song returns to.
#include "host/hscplay/play_length.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "hsc/hsc_length.h"
#include "hsc_length_support.h"
#include "hsc_module_builder.h"

namespace {

using hsc_test::ModuleBuilder;

using hsc_test::FindLength;
using hsc_test::kEntryTicks;
using hsc_test::kNoCap;

TEST(PlayLength, StopsAtTheThirtyMinuteCap) {
  // Fifty entries at 16 ticks a row: 51,200 ticks, about 47 minutes.
  ModuleBuilder m(1);
  for (size_t i = 0; i < hsc::kOrderListEntries; ++i)
    m.bytes[hsc::kOrderListOffset + i] = i < 50 ? 0 : 0xFF;
  m.Cell(0, 0, 0, 0, 0xFF);
  const int64_t cap = hscplay::SearchCapTicks();
  const auto length = FindLength(m.bytes, cap);
  EXPECT_TRUE(length->capped);
  EXPECT_EQ(length->end_tick, cap + 1);
  EXPECT_NEAR(static_cast<double>(hscplay::PlayLength(*length, 3)) / pc::kPsPerSecond, 30 * 60,
              0.1);
}

TEST(PlayLength, EachFurtherPassRunsFromTheEntryReturnedTo) {
  ModuleBuilder m(3);
  m.Orders({0, 1, 2, 0x81});
  const auto length = FindLength(m.bytes);
  EXPECT_EQ(hscplay::PlayLength(*length, 1), pc::TimerTickTime(1 + 3 * kEntryTicks));
  EXPECT_EQ(hscplay::PlayLength(*length, 3),
            pc::TimerTickTime(1 + 3 * kEntryTicks + 4 * kEntryTicks));
}

}  // namespace
