// SPDX-License-Identifier: GPL-2.0-or-later
// The decoder against hand-made streams, packed pictures, a one-byte reader,
// its blocks and its life cycle.
#include <gtest/gtest.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "lzss/lzss.h"
#include "lzss/lzss_encoder.h"
#include "lzss_test_support.h"
#include "pc/machine.h"
#include "pc/test_seams.h"

namespace {

// Where the decoder's caller says it stands, for a failed allocation.
constexpr uint16_t kCallersSegment = 0x1A2B;

using lzss_test::Decode;
using lzss_test::DecodeRun;
using lzss_test::PictureLike;
using lzss_test::StreamBuilder;
using Bytes = std::vector<uint8_t>;

class LzssDecoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lzss::LzssDone();
    pc::FailAllocationAfter(0);
    lzss::LzssInit(kCallersSegment);
  }
  void TearDown() override { lzss::LzssDone(); }
};

Bytes Counting(size_t n, uint8_t first) {
  Bytes bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(first + i * 7);
  return bytes;
}

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes WithoutLastByte(Bytes bytes) {
  bytes.pop_back();
  return bytes;
}

struct StreamCase {
  std::string name;
  Bytes stream;
  Bytes output;
};

const Bytes kLetters = Counting(22, 'a');
const Bytes kFullRing = Counting(4096, 1);

const StreamCase kStreamCases[] = {
    {"EndsAfterFirstReferenceByte",
     WithoutLastByte(StreamBuilder().Literal('A').Literal('B').Reference(4078, 3).Bytes()),
     {'A', 'B'}},
    {"EndsAtALiteral", {0x03, 'A'}, {'A'}},
    {"ZeroSourceAtStartGivesZeros", StreamBuilder().Reference(0, 3).Bytes(), Bytes(3, 0)},
    {"SourceOneBelowRingPositionRepeatsLastByte",
     StreamBuilder().Literal('x').Reference(4078, 18).Bytes(), Bytes(19, 'x')},
    {"SourceAtRingPositionEarlyGivesZeros",
     StreamBuilder().Literal('x').Reference(4079, 5).Bytes(),
     {'x', 0, 0, 0, 0, 0}},
    // After 4096 bytes the ring position is back at 4078, which still holds
    // the first byte until this reference overwrites it.
    {"SourceAtRingPositionGivesWhatItHeld",
     StreamBuilder().Literals(kFullRing).Reference(4078, 18).Bytes(),
     Concat(kFullRing, Bytes(kFullRing.begin(), kFullRing.begin() + 18))},
    // Bytes 12..17 went to positions 4090..4095, bytes 18..21 to 0..3.
    {"ReferencePastRingEndWrapsToZero",
     StreamBuilder().Literals(kLetters).Reference(4090, 10).Bytes(),
     Concat(kLetters, Bytes(kLetters.begin() + 12, kLetters.end()))},
    {"ExtraFlagBitsAfterLastItemProduceNothing",
     StreamBuilder().Literal(9).Reference(4078, 4).Literal(8).Bytes(),
     {9, 9, 9, 9, 9, 8}},
};

void PrintTo(const StreamCase& c, std::ostream* os) {
  *os << c.name;
}

class LzssStreamTest : public LzssDecoderTest, public ::testing::WithParamInterface<StreamCase> {};

TEST_P(LzssStreamTest, DecodesToExpectedBytes) {
  const DecodeRun run = Decode(GetParam().stream);
  EXPECT_EQ(run.output, GetParam().output);
}

INSTANTIATE_TEST_SUITE_P(Streams, LzssStreamTest, ::testing::ValuesIn(kStreamCases),
                         [](const auto& info) { return info.param.name; });

// The call pattern that the intro's scratch files see.
struct CallCase {
  std::string name;
  Bytes stream;
  Bytes output;
  std::vector<uint16_t> reads;
  std::vector<uint16_t> writes;
  size_t packed_size = 0;  // when set, the stream is the output packed to this size
};

const Bytes kTitle = PictureLike(60, 32, 15, 1);
const Bytes kStrip = PictureLike(20, 10, 2, 2);
const Bytes kBlockOfLiterals = Counting(8192, 3);

const CallCase kCallCases[] = {
    {"EmptyInput", {}, {}, {0}, {0}},
    {"FlagByteAlone", {0x00}, {}, {1, 0}, {0}},
    {"ExactlyOneOutputBlock",
     StreamBuilder().Literals(kBlockOfLiterals).Bytes(),
     kBlockOfLiterals,
     {8192, 1024, 0},
     {8192, 0}},
    {"PackedTitle", {}, kTitle, {5155, 0}, {8192, 8192, 2816}, 5155},
    {"PackedStrip", {}, kStrip, {1058, 0}, {6400}, 1058},
};

void PrintTo(const CallCase& c, std::ostream* os) {
  *os << c.name;
}

class LzssCallTest : public LzssDecoderTest, public ::testing::WithParamInterface<CallCase> {};

TEST_P(LzssCallTest, CallsEachOperationOncePerBlock) {
  const CallCase& c = GetParam();
  const Bytes stream = c.packed_size ? lzss_tool::PackExact(c.output, c.packed_size) : c.stream;
  ASSERT_EQ(stream.size(), c.packed_size ? c.packed_size : c.stream.size());
  const DecodeRun run = Decode(stream);
  EXPECT_EQ(run.output, c.output);
  EXPECT_EQ(run.read_counts, c.reads);
  EXPECT_EQ(run.write_counts, c.writes);
}

INSTANTIATE_TEST_SUITE_P(Calls, LzssCallTest, ::testing::ValuesIn(kCallCases),
                         [](const auto& info) { return info.param.name; });

TEST_F(LzssDecoderTest, OneByteReaderGivesTheSameOutput) {
  const Bytes stream = lzss_tool::PackExact(kTitle, 5155);
  const DecodeRun by_block = Decode(stream);
  const DecodeRun by_byte = Decode(stream, 1);
  EXPECT_EQ(by_byte.output, by_block.output);
  EXPECT_EQ(by_byte.write_counts, by_block.write_counts);
  EXPECT_EQ(by_byte.read_counts.size(), stream.size() + 1);
  EXPECT_EQ(by_byte.read_counts.back(), 0);
}

TEST_F(LzssDecoderTest, TwoDecodesShareNothing) {
  Decode(StreamBuilder().Literals(kLetters).Bytes());
  // A reference to where the first stream's bytes went sees the fresh ring.
  const DecodeRun second = Decode(StreamBuilder().Reference(4078, 18).Bytes());
  EXPECT_EQ(second.output, Bytes(18, 0));
  EXPECT_EQ(second.write_counts, std::vector<uint16_t>{18});
}

// A reader that claims more than the buffer holds: nothing past it is read.
void OverclaimingRead(void*, uint8_t* buffer, uint16_t* count) {
  static bool given = false;
  given = !given;
  if (!given) {
    *count = 0;
    return;
  }
  for (uint16_t i = 0; i < lzss::kLzssBlockBytes; ++i) buffer[i] = 0xFF;
  *count = 0xFFFF;
}
Bytes g_overclaimed_output;
void CollectWrite(void*, const uint8_t* buffer, uint16_t count, uint16_t* written) {
  g_overclaimed_output.insert(g_overclaimed_output.end(), buffer, buffer + count);
  *written = count;
}

TEST_F(LzssDecoderTest, ReadsNothingPastTheInputBuffer) {
  g_overclaimed_output.clear();
  lzss::LzssDecode(OverclaimingRead, CollectWrite, nullptr);
  // 8192 bytes of 0xFF: 910 groups of a flag and eight literals, then a flag
  // and one literal.
  EXPECT_EQ(g_overclaimed_output, Bytes(910 * 8 + 1, 0xFF));
}

TEST_F(LzssDecoderTest, DoesNothingWhenNotReady) {
  lzss::LzssDone();
  const DecodeRun run = Decode(StreamBuilder().Literal(1).Bytes());
  EXPECT_TRUE(run.read_counts.empty());
  EXPECT_TRUE(run.write_counts.empty());
  lzss::LzssDone();  // a second release is harmless
}

TEST_F(LzssDecoderTest, InitWhileReadyObtainsNothing) {
  const int64_t held = pc::HeapBlocksInUse();
  pc::FailAllocationAfter(1);
  lzss::LzssInit(kCallersSegment);  // an allocation would end the test with run-time error 203
  EXPECT_EQ(pc::HeapBlocksInUse(), held);
  pc::FailAllocationAfter(0);
  EXPECT_EQ(Decode(StreamBuilder().Literal(5).Bytes()).output, Bytes{5});
}

class LzssBlockFailureTest : public ::testing::TestWithParam<int> {};

TEST_P(LzssBlockFailureTest, EndsWithRunErrorNamingTheBlock) {
  const int block = GetParam();
  lzss::LzssDone();
  EXPECT_EXIT(
      {
        dup2(STDERR_FILENO, STDOUT_FILENO);  // the message goes to standard output
        pc::FailAllocationAfter(block);
        lzss::LzssInit(kCallersSegment);
      },
      ::testing::ExitedWithCode(203),
      "^Runtime error 203 at 1A2B:000" + std::to_string(block) + "\\.");
}

TEST_P(LzssBlockFailureTest, AReportingAllocatorLeavesNothingHalfMade) {
  const int block = GetParam();
  lzss::LzssDone();
  const int64_t held = pc::HeapBlocksInUse();
  pc::FailAllocationAfter(block);
  EXPECT_FALSE(lzss::LzssInit());
  EXPECT_EQ(pc::HeapBlocksInUse(), held);  // what it got is given back
  const DecodeRun run = Decode(StreamBuilder().Literal(1).Bytes());
  EXPECT_TRUE(run.read_counts.empty());  // not ready: neither operation is called
  EXPECT_TRUE(run.write_counts.empty());
  pc::FailAllocationAfter(0);
  EXPECT_TRUE(lzss::LzssInit());
  EXPECT_EQ(pc::HeapBlocksInUse(), held + 6);
  EXPECT_EQ(Decode(StreamBuilder().Literal(1).Bytes()).output, Bytes{1});
}

INSTANTIATE_TEST_SUITE_P(Blocks, LzssBlockFailureTest, ::testing::Range(1, 7));

}  // namespace
