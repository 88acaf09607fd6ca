// SPDX-License-Identifier: GPL-2.0-or-later
// The packer: every stream decodes to its data and ends at a missing
// reference; the best packing is minimal where the minimum can be counted by
// hand; exact sizes are met.
#include "lzss/lzss_encoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "lzss/lzss.h"
#include "lzss_test_support.h"
#include "pc/machine.h"
#include "pc/test_seams.h"

namespace {

using lzss_test::Decode;
using lzss_test::ObviousDecode;
using lzss_test::PictureLike;
using lzss_test::StopAt;
using Bytes = std::vector<uint8_t>;

Bytes Random(size_t n, uint32_t seed) {
  std::mt19937 generator(seed);
  Bytes bytes(n);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(generator());
  return bytes;
}

Bytes Repeated(const Bytes& period, size_t times) {
  Bytes bytes;
  for (size_t i = 0; i < times; ++i) bytes.insert(bytes.end(), period.begin(), period.end());
  return bytes;
}

struct DataCase {
  std::string name;
  Bytes data;
  size_t minimal_size;  // 0 where it is not counted by hand
  bool no_parse_ends_off_group = false;
};
void PrintTo(const DataCase& c, std::ostream* os) {
  *os << c.name;
}

const DataCase kDataCases[] = {
    {"Empty", {}, 1, true},  // one empty group
    {"OneByte", {42}, 2},
    // No reference fits, so the eight literals fill their group and an empty one follows.
    {"EightUnrepeatedBytes", {1, 2, 3, 4, 5, 6, 7, 8}, 10, true},
    // 556 references of 18 and fewer bytes from the zeroed ring, 70 flag bytes.
    {"ZeroRun", Bytes(10'000, 0), 1'182},
    // Two literals and 1111 self-overlapping references beat one literal and 1112.
    {"SameByteRun", Bytes(20'000, 0x51), 2'364},
    {"RandomBytes", Random(5'000, 7), 0},
    {"PeriodJustInsideRing", Repeated(Random(4'090, 8), 3), 0},
    {"TitlePicture", PictureLike(60, 32, 15, 3), 0},
    {"StripPicture", PictureLike(20, 10, 2, 4), 0},
};

class LzssEncoderTest : public ::testing::TestWithParam<DataCase> {
 protected:
  void SetUp() override {
    lzss::LzssDone();
    pc::FailAllocationAfter(0);
    lzss::LzssInit(lzss_test::kAnySegment);
  }
  void TearDown() override { lzss::LzssDone(); }

  // Decodes to the data with every byte consumed, stopping where the first
  // byte of a reference is missing.
  void ExpectWellFormed(const Bytes& stream) {
    const Bytes& data = GetParam().data;
    EXPECT_EQ(Decode(stream).output, data);
    const lzss_test::ObviousResult obvious = ObviousDecode(stream);
    EXPECT_EQ(obvious.stop, StopAt::kReferenceFirstByte);
    if (obvious.items % 8 == 0) {
      EXPECT_EQ(stream.back(), 0) << "a full last group needs an empty one";
    }
  }
};

TEST_P(LzssEncoderTest, BestPackingDecodesBackAndEndsAtAMissingReference) {
  const Bytes best = lzss_tool::PackBest(GetParam().data);
  ASSERT_FALSE(best.empty());
  ExpectWellFormed(best);
  EXPECT_EQ(ObviousDecode(best).items % 8 == 0, GetParam().no_parse_ends_off_group);
  if (GetParam().minimal_size != 0) {
    EXPECT_EQ(best.size(), GetParam().minimal_size);
  }
  EXPECT_EQ(lzss_tool::PackBest(GetParam().data), best);
}

TEST_P(LzssEncoderTest, ExactSizesAreMetOrRefused) {
  const Bytes& data = GetParam().data;
  const size_t best = lzss_tool::PackBest(data).size();
  EXPECT_TRUE(lzss_tool::PackExact(data, best - 1).empty());
  const Bytes at_best = lzss_tool::PackExact(data, best);
  EXPECT_EQ(at_best.size(), best);
  EXPECT_EQ(lzss_tool::PackExact(data, best), at_best);
  const size_t all_literals = data.size() + data.size() / 8 + 1;
  for (size_t target : {best + 1, best + 2, best + 9, best + 50, (best + all_literals) / 2,
                        all_literals, all_literals + 1}) {
    const Bytes stream = lzss_tool::PackExact(data, target);
    if (stream.empty()) continue;
    SCOPED_TRACE(target);
    EXPECT_EQ(stream.size(), target);
    ExpectWellFormed(stream);
  }
}

INSTANTIATE_TEST_SUITE_P(Data, LzssEncoderTest, ::testing::ValuesIn(kDataCases),
                         [](const auto& info) { return info.param.name; });

// The resource tool pads pictures to the sizes of the original files, so a
// picture must take every size a little above its best.
TEST(LzssPackExact, PictureTakesEverySizeNearItsBest) {
  const Bytes strip = PictureLike(20, 10, 2, 5);
  const size_t best = lzss_tool::PackBest(strip).size();
  for (size_t target = best; target <= best + 64; ++target)
    EXPECT_EQ(lzss_tool::PackExact(strip, target).size(), target) << "target " << target;
}

}  // namespace
