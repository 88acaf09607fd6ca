// SPDX-License-Identifier: GPL-2.0-or-later
// Random byte streams: the decoder agrees with the obvious decoder whatever
// the reader's block size, writes only full blocks before the last, and its
// output stays within what the input can stand for.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "lzss/lzss.h"
#include "lzss_test_support.h"
#include "pc/machine.h"
#include "pc/test_seams.h"

namespace {

constexpr size_t kMostOutputPerInputByte = 9;  // a two-byte reference of 18

TEST(LzssFuzz, RandomStreamsDecodeAsTheObviousDecoderDoes) {
  lzss::LzssDone();
  pc::FailAllocationAfter(0);
  lzss::LzssInit(lzss_test::kAnySegment);
  std::mt19937 generator(20'497);
  const size_t bytes_per_read_choices[] = {1, 7, 4096, 8192};
  for (int round = 0; round < 300; ++round) {
    std::vector<uint8_t> stream(generator() % 20'000);
    // Some rounds lean to references, some to literals.
    const uint8_t flag_mask = static_cast<uint8_t>(generator());
    for (size_t i = 0; i < stream.size(); ++i)
      stream[i] = static_cast<uint8_t>(generator()) & (i % 9 == 0 ? flag_mask : 0xFF);
    const size_t bytes_per_read = bytes_per_read_choices[generator() % 4];
    SCOPED_TRACE(::testing::Message() << "round " << round << ", " << stream.size()
                                      << " bytes read " << bytes_per_read << " at a time");

    const lzss_test::DecodeRun run = lzss_test::Decode(stream, bytes_per_read);
    ASSERT_EQ(run.output, lzss_test::ObviousDecode(stream).output);
    EXPECT_LE(run.output.size(), kMostOutputPerInputByte * stream.size());
    ASSERT_FALSE(run.write_counts.empty());
    for (size_t i = 0; i + 1 < run.write_counts.size(); ++i)
      EXPECT_EQ(run.write_counts[i], lzss::kLzssBlockBytes);
    EXPECT_EQ(run.write_counts.back(), run.output.size() % lzss::kLzssBlockBytes);
    EXPECT_EQ(run.read_counts.back(), 0);
  }
  lzss::LzssDone();
}

}  // namespace
