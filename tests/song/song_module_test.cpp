// SPDX-License-Identifier: GPL-2.0-or-later
// The committed song: rebuilt from its score byte for byte, laid out as the
// program expects, and kept to what every faithful HSC player renders alike.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "hsc/hsc_format.h"
#include "support/file_contents.h"

namespace {

constexpr size_t kSongBytes = 20'019;
constexpr int kRecordBytes = static_cast<int>(hsc::kInstrumentBytes);
constexpr int kRecordCount = hsc::kInstrumentCount;
constexpr int kOrderOffset = static_cast<int>(hsc::kOrderListOffset);
constexpr int kOrderBytes = static_cast<int>(hsc::kOrderListEntries);
constexpr int kPatternsOffset = static_cast<int>(hsc::kPatternsOffset);
constexpr int kPatternCount = 16;
constexpr int kRows = 64;
constexpr int kChannels = 9;
constexpr int kSongOrderEntries = 34;
constexpr double kTimerTickHz = 1'193'182.0 / 65'536.0;
constexpr int kStartSpeedTicks = 2;

// Record bytes and bits, carrier first in every pair.
constexpr int kCarrierFlags = 0, kModulatorFlags = 1, kCarrierLevel = 2, kModulatorLevel = 3;
constexpr int kConnection = 8, kCarrierWave = 9, kModulatorWave = 10, kFineTune = 11;
constexpr uint8_t kKsrBit = 0x10, kKslBits = 0xC0, kKslLowBit = 0x40, kAdditiveBit = 0x01;

constexpr uint8_t kNoteLast = 0x60, kKeyOff = 0x7F, kInstrumentSet = 0x80, kBreak = 0x01;

class Song : public testing::Test {
 protected:
  void SetUp() override { module_ = test_support::FileBytes(SONG_MODULE_PATH); }

  const uint8_t* Record(int number) const { return &module_[kRecordBytes * number]; }
  const uint8_t* Cell(int pattern, int row, int channel) const {
    return &module_[kPatternsOffset + ((pattern * kRows + row) * kChannels + channel) * 2];
  }
  std::vector<int> Order() const {
    std::vector<int> order;
    for (int i = 0; i < kOrderBytes && module_[kOrderOffset + i] != 0xFF; ++i) {
      order.push_back(module_[kOrderOffset + i]);
    }
    return order;
  }
  bool RowBreaks(int pattern, int row) const {
    for (int channel = 0; channel < kChannels; ++channel) {
      const uint8_t* cell = Cell(pattern, row, channel);
      if (cell[0] != kInstrumentSet && cell[1] == kBreak) return true;
    }
    return false;
  }

  std::vector<uint8_t> module_;
};

TEST_F(Song, MakeSongRebuildsTheCommittedModuleFromTheScore) {
  const std::string out = testing::TempDir() + "song_rebuilt.hsc";
  const std::string command =
      std::string("\"") + MAKE_SONG_PATH + "\" \"" + SONG_SCORE_PATH + "\" \"" + out + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  EXPECT_TRUE(test_support::FileBytes(out) == module_)
      << "song.hsc is stale: rebuild it with make_song";
  std::remove(out.c_str());
}

TEST_F(Song, MakeSongNamesTheScoreLineOfAFault) {
  const std::string score = testing::TempDir() + "song_bad.score";
  const std::string log = testing::TempDir() + "song_bad.log";
  std::ofstream(score) << "order 0\npattern 0\n00 | Q-4 | --- |\n";
  const std::string command = std::string("\"") + MAKE_SONG_PATH + "\" \"" + score + "\" \"" +
                              testing::TempDir() + "song_bad.hsc\" 2>\"" + log + "\"";
  EXPECT_NE(std::system(command.c_str()), 0);
  std::vector<uint8_t> message = test_support::FileBytes(log);
  EXPECT_NE(std::string(message.begin(), message.end()).find("song_bad.score:3:"),
            std::string::npos);
  std::remove(score.c_str());
  std::remove(log.c_str());
}

TEST_F(Song, LayoutHoldsSixteenPatternsAndThirtyFourOrderEntries) {
  ASSERT_EQ(module_.size(), kSongBytes);
  std::vector<int> order = Order();
  ASSERT_EQ(order.size(), static_cast<size_t>(kSongOrderEntries));
  std::set<int> used(order.begin(), order.end());
  EXPECT_EQ(used.size(), static_cast<size_t>(kPatternCount)) << "every pattern is played";
  EXPECT_LT(*used.rbegin(), kPatternCount);
  for (int i = kSongOrderEntries; i < kOrderBytes; ++i) {
    EXPECT_EQ(module_[kOrderOffset + i], 0xFF) << "order entry " << i;
  }
}

TEST_F(Song, InstrumentsStayInsideWhatEveryPlayerAgreesOn) {
  ASSERT_EQ(module_.size(), kSongBytes);
  for (int number = 0; number < kRecordCount; ++number) {
    const uint8_t* r = Record(number);
    SCOPED_TRACE("instrument " + std::to_string(number));
    EXPECT_EQ(r[kFineTune], 0);
    EXPECT_EQ(r[kCarrierFlags] & kKsrBit, 0);
    EXPECT_EQ(r[kModulatorFlags] & kKsrBit, 0);
    EXPECT_LE(r[kCarrierWave], 3);
    EXPECT_LE(r[kModulatorWave], 3);
    if (!(r[kConnection] & kAdditiveBit)) {
      EXPECT_EQ(r[kModulatorLevel] & kKslLowBit, 0);
    }
  }
}

// Plays the order list twice, so that the state carried round the loop is
// checked too: the instrument each channel holds, which level effects touch.
TEST_F(Song, PlayedCellsStayInsideWhatEveryPlayerAgreesOn) {
  ASSERT_EQ(module_.size(), kSongBytes);
  std::array<int, kChannels> instrument;
  for (int c = 0; c < kChannels; ++c) instrument[c] = c;
  std::array<int, kChannels> notes{};
  const std::vector<int> order = Order();
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t entry = 0; entry < order.size(); ++entry) {
      const int pattern = order[entry];
      for (int row = 0; row < kRows; ++row) {
        for (int c = 0; c < kChannels; ++c) {
          const uint8_t note = Cell(pattern, row, c)[0];
          const uint8_t effect = Cell(pattern, row, c)[1];
          SCOPED_TRACE("entry " + std::to_string(entry) + " pattern " + std::to_string(pattern) +
                       " row " + std::to_string(row) + " channel " + std::to_string(c));
          if (note == kInstrumentSet) {
            EXPECT_LT(effect, 0x80);
            EXPECT_NE(effect, instrument[c]) << "set to the instrument it already has";
            instrument[c] = effect & 0x7F;
            continue;
          }
          EXPECT_TRUE(note <= kNoteLast || note == kKeyOff) << "note byte " << int(note);
          if (note >= 1 && note <= kNoteLast) ++notes[c];
          const uint8_t kind = effect >> 4;
          const uint8_t* r = Record(instrument[c]);
          const bool additive = r[kConnection] & kAdditiveBit;
          if (kind == 0xA || kind == 0xC) {
            EXPECT_EQ(r[kCarrierLevel] & kKslBits, 0);
          }
          if (kind == 0xB || (kind == 0xC && additive)) {
            EXPECT_EQ(r[kModulatorLevel] & kKslBits, 0);
          }
          EXPECT_TRUE(effect == 0 || effect == kBreak || kind == 0xA || kind == 0xB ||
                      kind == 0xC || kind == 0xF)
              << "effect " << int(effect);
        }
        if (RowBreaks(pattern, row)) break;
      }
    }
  }
  for (int c = 0; c < kChannels; ++c) EXPECT_GT(notes[c], 0) << "channel " << c << " plays";
}

TEST_F(Song, PlaysAboutThreeMinutesBeforeItLoops) {
  ASSERT_EQ(module_.size(), kSongBytes);
  int speed = kStartSpeedTicks;
  long ticks = 0;
  for (int pattern : Order()) {
    for (int row = 0; row < kRows; ++row) {
      for (int c = 0; c < kChannels; ++c) {
        const uint8_t* cell = Cell(pattern, row, c);
        if (cell[0] != kInstrumentSet && (cell[1] >> 4) == 0xF) speed = (cell[1] & 0x0F) + 1;
      }
      ticks += speed;
      if (RowBreaks(pattern, row)) break;
    }
  }
  const double seconds = ticks / kTimerTickHz;
  EXPECT_GT(seconds, 170.0);
  EXPECT_LT(seconds, 190.0);
}

}  // namespace
