// SPDX-License-Identifier: GPL-2.0-or-later
// Leaving channels out of the mix: the nine channels' solos add up to the
// whole, a muted channel adds nothing, and its state runs on as if heard, in
// melodic and in rhythm mode.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "opl2/opl2.h"

namespace {

constexpr uint8_t kSlots[opl::kOplChannels] = {0x00, 0x01, 0x02, 0x08, 0x09,
                                               0x0A, 0x10, 0x11, 0x12};
constexpr uint16_t kAllChannels = (1u << opl::kOplChannels) - 1;

// Nine voices at a level that leaves the sum unclipped, with feedback,
// vibrato, tremolo and the four waveforms; in rhythm mode the five drums
// keyed over channels 7 to 9.
void KeyChannels(opl::Opl2& chip, bool rhythm) {
  opl::Reset(chip);
  opl::WriteRegister(chip, 0x01, 0x20);
  for (int ch = 0; ch < opl::kOplChannels; ++ch) {
    for (int op = 0; op < 2; ++op) {
      const uint8_t slot = kSlots[ch] + 3 * op;
      opl::WriteRegister(chip, 0x20 + slot, 0xE1 + op);
      opl::WriteRegister(chip, 0x40 + slot, op ? 0x08 : 0x18);
      opl::WriteRegister(chip, 0x60 + slot, 0xF4);
      opl::WriteRegister(chip, 0x80 + slot, 0x24);
      opl::WriteRegister(chip, 0xE0 + slot, (ch + op) & 3);
    }
    opl::WriteRegister(chip, 0xC0 + ch, 0x0C | (ch & 1));
    const int fnum = 0x16B + 40 * ch;
    opl::WriteRegister(chip, 0xA0 + ch, fnum & 0xFF);
    opl::WriteRegister(chip, 0xB0 + ch, 0x20 | ((2 + ch % 5) << 2) | (fnum >> 8));
  }
  opl::WriteRegister(chip, 0xBD, rhythm ? 0xFF : 0xC0);
}

std::vector<int16_t> Render(bool rhythm, uint16_t muted, size_t count) {
  opl::Opl2 chip;
  KeyChannels(chip, rhythm);
  chip.muted_channels = muted;
  std::vector<int16_t> out(count);
  opl::Generate(chip, out.data(), count);
  return out;
}

class MuteTest : public testing::TestWithParam<bool> {};

TEST_P(MuteTest, SolosAddUpToTheWholeAndMutesLeaveOutTheirChannel) {
  const bool rhythm = GetParam();
  constexpr size_t kSamples = 20'000;
  const std::vector<int16_t> whole = Render(rhythm, 0, kSamples);
  std::vector<std::vector<int16_t>> solos;
  for (int ch = 0; ch < opl::kOplChannels; ++ch)
    solos.push_back(Render(rhythm, kAllChannels & ~(1u << ch), kSamples));
  EXPECT_EQ(Render(rhythm, kAllChannels, kSamples), std::vector<int16_t>(kSamples, 0));
  for (int ch = 0; ch < opl::kOplChannels; ++ch) {
    bool sounds = false;
    for (int16_t v : solos[ch]) sounds |= v > 64 || v < -64;
    EXPECT_TRUE(sounds) << "channel " << ch + 1 << " is silent alone";
  }
  for (int ch = 0; ch < opl::kOplChannels; ++ch) {
    const std::vector<int16_t> muted = Render(rhythm, 1u << ch, kSamples);
    for (size_t i = 0; i < kSamples; ++i)
      ASSERT_EQ(muted[i], whole[i] - solos[ch][i]) << "channel " << ch + 1 << " sample " << i;
  }
  for (size_t i = 0; i < kSamples; ++i) {
    int sum = 0;
    for (const auto& solo : solos) sum += solo[i];
    ASSERT_EQ(sum, whole[i]) << "sample " << i;
  }
}

// Muting and unmuting between two renders changes nothing of what follows.
TEST_P(MuteTest, AChannelMutedForAWhileComesBackAsIfNeverMuted) {
  const bool rhythm = GetParam();
  opl::Opl2 heard{};
  opl::Opl2 muted{};
  KeyChannels(heard, rhythm);
  KeyChannels(muted, rhythm);
  std::vector<int16_t> a(7'001), b(7'001);
  opl::Generate(heard, a.data(), a.size());
  muted.muted_channels = 0b101010101;
  opl::Generate(muted, b.data(), b.size());
  muted.muted_channels = 0;
  opl::Generate(heard, a.data(), a.size());
  opl::Generate(muted, b.data(), b.size());
  EXPECT_EQ(a, b);
}

INSTANTIATE_TEST_SUITE_P(Modes, MuteTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "Rhythm" : "Melodic";
                         });

}  // namespace
