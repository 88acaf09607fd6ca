// SPDX-License-Identifier: GPL-2.0-or-later
// The song-length finder on modules built for it: where the order position
// returns, where each entry starts, and what the replay had to handle.
#include "hsc/hsc_length.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "hsc_length_support.h"
#include "hsc_module_builder.h"

namespace {

using hsc_test::ModuleBuilder;

using hsc_test::FindLength;
using hsc_test::kEntryTicks;
using hsc_test::kNoCap;

TEST(HscFindLength, EndsWhereTheOrderPositionReturns) {
  struct Case {
    const char* name;
    std::vector<uint8_t> orders;
    int64_t end_tick;
    int entries;
    uint8_t return_entry;
    int64_t loop_tick;
  } cases[] = {
      {"plain FFh loop", {0, 1, 2, 0xFF}, 1 + 3 * kEntryTicks, 3, 0, 1},
      {"jump back into the middle", {0, 1, 2, 0x81}, 1 + 3 * kEntryTicks, 3, 1, 1 + kEntryTicks},
      {"end value other than FFh", {0, 1, 0xC0, 2}, 1 + 2 * kEntryTicks, 2, 0, 1},
      {"jump marker to the first entry", {0, 0x80}, 1 + kEntryTicks, 1, 0, 1},
      {"jump past entry 48 goes to 0", {0, 1, 0xB1}, 1 + 2 * kEntryTicks, 2, 0, 1},
  };
  for (const Case& c : cases) {
    ModuleBuilder m(3);
    for (size_t i = 0; i < hsc::kOrderListEntries; ++i)
      m.bytes[hsc::kOrderListOffset + i] = i < c.orders.size() ? c.orders[i] : 0xFF;
    const auto length = FindLength(m.bytes);
    EXPECT_FALSE(length->capped) << c.name;
    EXPECT_EQ(length->end_tick, c.end_tick) << c.name;
    EXPECT_EQ(length->entries_played, c.entries) << c.name;
    EXPECT_EQ(length->return_entry, c.return_entry) << c.name;
    EXPECT_EQ(length->loop_tick, c.loop_tick) << c.name;
  }
}

TEST(HscFindLength, FollowsSpeedAndPatternBreaks) {
  ModuleBuilder m(2);
  m.Orders({0, 1, 0xFF});
  m.Cell(0, 0, 4, 0, 0xF3);  // speed 4 from the first row on
  m.Cell(0, 9, 2, 0, 0x01);  // entry 0 ends after row 9
  const auto length = FindLength(m.bytes);
  EXPECT_EQ(length->starts[1].tick, 1 + 10 * 4);
  EXPECT_EQ(length->starts[1].state.row, 0);
  EXPECT_EQ(length->starts[1].state.speed_ticks, 4);
  EXPECT_EQ(length->end_tick, 1 + 10 * 4 + 64 * 4);
}

TEST(HscFindLength, NotesWhatThePlayerHadToHandle) {
  ModuleBuilder m(1);
  m.Orders({0, 7, 0xFF});       // pattern 7 is not in the file
  m.Cell(0, 3, 1, 0x65, 0);     // octave 8
  m.Cell(0, 5, 2, 0x80, 0x85);  // instrument 133
  m.Cell(0, 6, 3, 0, 0xD2);     // Dx: speed here
  m.Cell(0, 7, 3, 0, 0xF1);
  m.bytes.resize(m.bytes.size() + 100);  // a last pattern cut short
  const auto length = FindLength(m.bytes);
  const auto& w = length->warnings.kinds;
  auto kind = [&](hsc::HscWarningKind k) { return w[static_cast<int>(k)]; };
  EXPECT_EQ(kind(hsc::HscWarningKind::kMissingPattern).count, 1);
  EXPECT_EQ(kind(hsc::HscWarningKind::kMissingPattern).value, 7);
  EXPECT_EQ(kind(hsc::HscWarningKind::kHighNote).row, 3);
  EXPECT_EQ(kind(hsc::HscWarningKind::kHighNote).value, 0x65);
  EXPECT_EQ(kind(hsc::HscWarningKind::kHighInstrument).value, 0x85);
  EXPECT_EQ(kind(hsc::HscWarningKind::kSpeedFromDx).channel, 3);
  EXPECT_EQ(kind(hsc::HscWarningKind::kPatternCutShort).value, 100);
  EXPECT_EQ(kind(hsc::HscWarningKind::kNoOrderEnd).count, 0);
  EXPECT_EQ(kind(hsc::HscWarningKind::kJumpToStart).count, 0);
}

TEST(HscFindLength, RefusesWhatThePlayerRefuses) {
  std::vector<uint8_t> short_module(100);
  hsc::HscSongLength length;
  EXPECT_FALSE(hsc::HscFindLength(short_module.data(), short_module.size(), kNoCap, length));
}

}  // namespace
