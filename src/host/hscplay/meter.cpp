// SPDX-License-Identifier: GPL-2.0-or-later
// The level meter's own chip, one sample at a time.
#include "host/hscplay/meter.h"

#include <cmath>

namespace hscplay {
namespace {

// Levels are read off a private chip that advances only when a register write arrives or the view
// asks for the present. Both ways go through RunTo, which makes one sample at a time so that no
// peak between two reads is missed. Everything works on the one g_meter, so calls must not
// overlap.
constexpr uint8_t kRegKeyBlockFirst = 0xB0;
constexpr uint8_t kKeyOnBit = 0x20;
constexpr uint8_t kRegConnectionFirst = 0xC0;
constexpr uint8_t kAdditiveBit = 0x01;
constexpr int kOperatorFullSwing = 4084;
constexpr uint8_t kSlotOfChannel[opl::kOplChannels] = {0x00, 0x01, 0x02, 0x08, 0x09,
                                                       0x0A, 0x10, 0x11, 0x12};
constexpr int kCarrierSlotStep = 3;
constexpr int kSlotsPerRow = 8;  // slot rows 00h, 08h, 10h each hold six operators
constexpr int kOperatorsPerRow = 6;
constexpr int64_t kLongestRunSamples = opl::kOplRateHz;

struct MeterState {
  opl::Opl2 chip;
  int64_t samples;  // chip samples made since time 0
  int peak[opl::kOplChannels];
  pc::EmuTime first_key_on;
};
MeterState g_meter;

// Closes the two-slot gap after each row of six: slot 0Ah gives 1 * 6 + 2 = 8, and its carrier at
// 0Dh gives 11.
int OperatorIndex(int slot) {
  return slot / kSlotsPerRow * kOperatorsPerRow + slot % kSlotsPerRow;
}

// Whole seconds and the remainder are scaled apart, since the full time multiplied by the rate
// could overflow.
int64_t SampleAt(pc::EmuTime t) {
  return t / pc::kPsPerSecond * opl::kOplRateHz +
         t % pc::kPsPerSecond * opl::kOplRateHz / pc::kPsPerSecond;
}

void RunTo(int64_t sample) {
  // The skip moves only the count; the chip keeps its state.
  if (sample - g_meter.samples > kLongestRunSamples) g_meter.samples = sample;
  int16_t out;
  while (g_meter.samples < sample) {
    opl::Generate(g_meter.chip, &out, 1);
    ++g_meter.samples;
    for (int c = 0; c < opl::kOplChannels; ++c) {
      const int slot = kSlotOfChannel[c];
      int level = g_meter.chip.operators[OperatorIndex(slot + kCarrierSlotStep)].output;
      if (g_meter.chip.registers[kRegConnectionFirst + c] & kAdditiveBit)
        level += g_meter.chip.operators[OperatorIndex(slot)].output;
      // The sign goes after the sum, so operators in opposite phase cancel as in the mix.
      if (level < 0) level = -level;
      if (level > g_meter.peak[c]) g_meter.peak[c] = level;
    }
  }
}

}  // namespace

void MeterListener(void*, pc::EmuTime time, uint8_t reg, uint8_t value) {
  // Samples before the write must still sound with the old registers.
  RunTo(SampleAt(time));
  opl::WriteRegister(g_meter.chip, reg, value);
  if (g_meter.first_key_on < 0 && reg >= kRegKeyBlockFirst &&
      reg < kRegKeyBlockFirst + opl::kOplChannels && (value & kKeyOnBit))
    g_meter.first_key_on = time;
}

void MeterAdvanceTo(pc::EmuTime t) {
  RunTo(SampleAt(t));
}

void MeterTakePeaks(float peaks[opl::kOplChannels]) {
  for (int c = 0; c < opl::kOplChannels; ++c) {
    // An additive channel can exceed 1; MeterBarCells caps it.
    peaks[c] = static_cast<float>(g_meter.peak[c]) / kOperatorFullSwing;
    g_meter.peak[c] = 0;
  }
}

pc::EmuTime MeterFirstKeyOn() {
  return g_meter.first_key_on;
}

void MeterReset(pc::EmuTime t) {
  opl::Reset(g_meter.chip);
  g_meter.samples = SampleAt(t);
  for (int& p : g_meter.peak) p = 0;
  g_meter.first_key_on = -1;
}

void MeterTakeChip(const opl::Opl2& chip, pc::EmuTime t) {
  g_meter.chip = chip;
  // Without the new count, a jump backwards would leave RunTo idle until the old time came round.
  g_meter.samples = SampleAt(t);
}

int MeterBarCells(float peak, int width) {
  if (!(peak > 0.0f)) return 0;
  const double db = 20.0 * std::log10(peak);
  if (db <= kMeterFloor_dB) return 0;
  // Half swing is about -6 dB: 1 - 6/48 = 0.875, so 9 cells of 10.
  const double share = db >= 0.0 ? 1.0 : 1.0 - db / kMeterFloor_dB;
  const int cells = static_cast<int>(std::lround(share * width));
  return cells < 1 ? 1 : cells;
}

}  // namespace hscplay
