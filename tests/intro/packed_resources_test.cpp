// SPDX-License-Identifier: GPL-2.0-or-later
// The two packed resources through the decoder, with the call pattern of the
// operations that the start-up hands it.
#include <gtest/gtest.h>

#include <vector>

#include "intro/resources.h"
#include "lzss/lzss.h"
#include "lzss_test_support.h"

namespace {

TEST(PackedResourcesTest, DecodeWithTheStatedCallPattern) {
  struct Case {
    const uint8_t* packed;
    size_t size;
    std::vector<uint16_t> reads, writes;
  } cases[] = {{intro::kTitlePacked, intro::kTitlePackedSize, {5155, 0}, {8192, 8192, 2816}},
               {intro::kStrip1Packed, intro::kStrip1PackedSize, {1058, 0}, {6400}}};
  lzss::LzssInit(lzss_test::kAnySegment);
  for (const Case& c : cases) {
    const lzss_test::DecodeRun run = lzss_test::Decode({c.packed, c.size});
    EXPECT_EQ(run.read_counts, c.reads);
    EXPECT_EQ(run.write_counts, c.writes);
  }
  lzss::LzssDone();
}

}  // namespace
