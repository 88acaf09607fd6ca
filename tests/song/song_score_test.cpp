// SPDX-License-Identifier: GPL-2.0-or-later
// The score parser: what each written field becomes in the module, and where
// a faulty score is reported.
#include "song_score.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using song::kOrderOffset;
using song::kPatternBytes;
using song::kPatternsOffset;

std::vector<uint8_t> Build(const std::string& text) {
  song::Score score;
  song::ScoreError error;
  EXPECT_TRUE(song::ParseScore(text, &score, &error)) << error.line << ": " << error.message;
  return song::BuildModule(score);
}

const char kTwoRowScore[] =
    "; a comment line\n"
    "instrument 3 organ\n"
    "  carrier   mult=2 level=10 attack=15 decay=4 sustain=6 release=7 wave=1 eg=hold"
    " vibrato=on tremolo=on ksl=6\n"
    "  modulator mult=1 level=33 attack=9 decay=2 sustain=3 release=5 wave=2 ksl=1.5\n"
    "  feedback=5 connection=add\n"
    "order 0 0   ; played twice\n"
    "pattern 0\n"
    "00 | C-0 .. | B-7 | C#4 A3 | off .. | ins organ | --- A5 | G#2 F0 | --- B7 | --- CF |\n"
    "01 | --- | --- | --- | --- | ins 4 | --- brk | --- | --- | --- |\n";

TEST(SongScore, InstrumentFieldsLandInTheirRecordBytesCarrierFirst) {
  std::vector<uint8_t> module = Build(kTwoRowScore);
  ASSERT_EQ(module.size(), static_cast<size_t>(kPatternsOffset + kPatternBytes));
  // KSL 6 dB/octave is stored as 01 and 1.5 as 10: the player flips bit 7
  // when bit 6 is set.
  const std::vector<uint8_t> expected = {0xE2, 0x01, 0x4A, 0xA1, 0xF4, 0x92,
                                         0x67, 0x35, 0x0B, 0x01, 0x02, 0x00};
  EXPECT_EQ(std::vector<uint8_t>(module.begin() + 3 * 12, module.begin() + 4 * 12), expected);
  EXPECT_EQ(std::count(module.begin(), module.begin() + kOrderOffset, 0), kOrderOffset - 11)
      << "records not written stay zero";
}

TEST(SongScore, OrderListEndsAndFillsWithFFh) {
  std::vector<uint8_t> module = Build(kTwoRowScore);
  EXPECT_EQ(module[kOrderOffset], 0);
  EXPECT_EQ(module[kOrderOffset + 1], 0);
  for (int i = 2; i < 51; ++i) EXPECT_EQ(module[kOrderOffset + i], 0xFF) << "entry " << i;
}

TEST(SongScore, CellsBecomeNoteAndEffectBytes) {
  std::vector<uint8_t> module = Build(kTwoRowScore);
  const std::vector<uint8_t> expected = {0x01, 0x00, 0x60, 0x00, 0x32, 0xA3, 0x7F, 0x00, 0x80,
                                         0x03, 0x00, 0xA5, 0x21, 0xF0, 0x00, 0xB7, 0x00, 0xCF};
  EXPECT_EQ(
      std::vector<uint8_t>(module.begin() + kPatternsOffset, module.begin() + kPatternsOffset + 18),
      expected);
  EXPECT_EQ(module[kPatternsOffset + 18 + 8], 0x80);
  EXPECT_EQ(module[kPatternsOffset + 18 + 9], 0x04);
  EXPECT_EQ(module[kPatternsOffset + 18 + 11], 0x01);
  EXPECT_TRUE(std::all_of(module.begin() + kPatternsOffset + 36, module.end(), [](uint8_t b) {
    return b == 0;
  })) << "rows not written are empty";
}

struct BadScore {
  const char* name;
  std::string text;
  int line;
  const char* message_part;
};

const std::string kRowHead = "order 0\npattern 0\n";
const std::string kEmptyCells = " | --- | --- | --- | --- | --- | --- | --- | ---";

class SongScoreErrors : public testing::TestWithParam<BadScore> {};

TEST_P(SongScoreErrors, ReportTheLineAndTheFault) {
  song::Score score;
  song::ScoreError error;
  ASSERT_FALSE(song::ParseScore(GetParam().text, &score, &error));
  EXPECT_EQ(error.line, GetParam().line);
  EXPECT_NE(error.message.find(GetParam().message_part), std::string::npos) << error.message;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SongScoreErrors,
    testing::Values(
        BadScore{"StrayStatement", "\nspeed 3\n", 2, "expected instrument"},
        BadScore{"UnknownNote", kRowHead + "00 | H-4" + kEmptyCells + "\n", 3, "unknown note"},
        BadScore{"OctaveTooHigh", kRowHead + "00 | C-8" + kEmptyCells + "\n", 3, "unknown note"},
        BadScore{"UnknownEffect", kRowHead + "00 | C-4 1F" + kEmptyCells + "\n", 3,
                 "unknown effect"},
        BadScore{"EightCells", kRowHead + "00 | --- | --- | --- | --- | --- | --- | --- | ---\n", 3,
                 "8 cells"},
        BadScore{"RowsOutOfOrder",
                 kRowHead + "05 | ---" + kEmptyCells + "\n04 | ---" + kEmptyCells + "\n", 4,
                 "comes after"},
        BadScore{"RowPastPattern", kRowHead + "64 | ---" + kEmptyCells + "\n", 3, "0..63"},
        BadScore{"UnknownInstrument", kRowHead + "00 | ins flute" + kEmptyCells + "\n", 3,
                 "unknown instrument"},
        BadScore{"LevelOutOfRange", "instrument 0 a\n  carrier level=64\n", 2, "0..63"},
        BadScore{"UnknownOperatorKey", "instrument 0 a\n  carrier ksr=1\n", 2, "unknown"},
        BadScore{"EnvelopeNeitherHoldNorFade", "instrument 0 a\n  carrier eg=keep\n", 2,
                 "'eg' takes hold or fade, got 'keep'"},
        BadScore{"VibratoNeitherOnNorOff", "instrument 0 a\n  carrier vibrato=yes\n", 2,
                 "'vibrato' takes on or off, got 'yes'"},
        BadScore{"ConnectionNeitherFmNorAdd", "instrument 0 a\n  connection=am\n", 2,
                 "'connection' takes fm or add, got 'am'"},
        BadScore{"FmModulatorKslPlayersDisagreeOn",
                 "instrument 0 a\n  modulator ksl=3\n  connection=fm\n" + kRowHead, 1, "ksl"},
        BadScore{"SameRecordTwice", "instrument 1 a\ninstrument 1 b\n", 2, "twice"},
        BadScore{"OrderNamesUnwrittenPattern", "order 0 1\npattern 0\n", 1, "pattern 1"},
        BadScore{"InstrumentSetToTheOneTheChannelHas",
                 kRowHead + "00 | ---" + kEmptyCells + "\n01 | ins 0" + kEmptyCells + "\n", 4,
                 "already has"},
        BadScore{"InstrumentSetThatHoldsOnlyUntilTheLoop",
                 kRowHead + "00 | ins 9" + kEmptyCells + "\n", 3, "already has"},
        BadScore{
            "LevelEffectOnAKslCarrier",
            "instrument 0 a\n  carrier ksl=3\n" + kRowHead + "00 | --- A0" + kEmptyCells + "\n", 5,
            "ksl"},
        BadScore{"PatternWrittenTwice", "order 0\npattern 0\npattern 0\n", 3, "twice"}),
    [](const testing::TestParamInfo<BadScore>& info) { return info.param.name; });

}  // namespace
