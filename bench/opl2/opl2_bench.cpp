// SPDX-License-Identifier: GPL-2.0-or-later
// Samples per second: the synthesizer with all nine channels sounding, the
// same in rhythm mode (six channels and the five drums, rendered sample by
// sample), and the resampler from the chip's rate to 48 kHz. Real time is 49,716 samples/s.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "host/sound/resampler.h"
#include "opl2/opl2.h"

namespace {

constexpr size_t kBlockSamples = 4096;
constexpr uint8_t kSlots[opl::kOplChannels] = {0x00, 0x01, 0x02, 0x08, 0x09,
                                               0x0A, 0x10, 0x11, 0x12};

// Nine FM voices with feedback, vibrato, tremolo and all four waveforms: the
// most work a sample can take.
void KeyNineChannels(opl::Opl2& chip) {
  opl::Reset(chip);
  opl::WriteRegister(chip, 0x01, 0x20);
  opl::WriteRegister(chip, 0xBD, 0xC0);
  for (int ch = 0; ch < opl::kOplChannels; ++ch) {
    for (int op = 0; op < 2; ++op) {
      const uint8_t slot = kSlots[ch] + 3 * op;
      opl::WriteRegister(chip, 0x20 + slot, 0xE1 + op);
      opl::WriteRegister(chip, 0x40 + slot, op ? 0x00 : 0x18);
      opl::WriteRegister(chip, 0x60 + slot, 0xF4);
      opl::WriteRegister(chip, 0x80 + slot, 0x24);
      opl::WriteRegister(chip, 0xE0 + slot, (ch + op) & 3);
    }
    opl::WriteRegister(chip, 0xC0 + ch, 0x0C | (ch & 1));
    const int fnum = 0x16B + 40 * ch;
    opl::WriteRegister(chip, 0xA0 + ch, fnum & 0xFF);
    opl::WriteRegister(chip, 0xB0 + ch, 0x20 | ((2 + ch % 5) << 2) | (fnum >> 8));
  }
}

// Blocks of the chip's samples as `chip` stands, counted against real time.
void GenerateBlocks(benchmark::State& state, opl::Opl2& chip) {
  std::vector<int16_t> out(kBlockSamples);
  for (auto _ : state) {
    opl::Generate(chip, out.data(), out.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kBlockSamples);
  state.counters["x_real_time"] =
      benchmark::Counter(static_cast<double>(kBlockSamples) / opl::kOplRateHz,
                         benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Opl2NineChannels(benchmark::State& state) {
  opl::Opl2 chip;
  KeyNineChannels(chip);
  GenerateBlocks(state, chip);
}
BENCHMARK(BM_Opl2NineChannels);

void BM_Opl2RhythmMode(benchmark::State& state) {
  opl::Opl2 chip;
  KeyNineChannels(chip);
  opl::WriteRegister(chip, 0xBD, 0xC0 | 0x20 | 0x1F);  // rhythm mode, every drum keyed
  GenerateBlocks(state, chip);
}
BENCHMARK(BM_Opl2RhythmMode);

void BM_ResampleTo48k(benchmark::State& state) {
  auto r = std::make_unique<host::Resampler>();
  host::ResamplerInit(*r, opl::kOplRateHz, 48'000);
  opl::Opl2 chip;
  KeyNineChannels(chip);
  std::vector<int16_t> in(kBlockSamples);
  opl::Generate(chip, in.data(), in.size());
  std::vector<int16_t> out(kBlockSamples);
  for (auto _ : state) {
    size_t pushed = 0;
    while (pushed < in.size()) {
      pushed += host::ResamplerPush(*r, in.data() + pushed, in.size() - pushed);
      while (host::ResamplerPull(*r, out.data(), out.size()) > 0) {
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kBlockSamples);
  state.counters["x_real_time"] =
      benchmark::Counter(static_cast<double>(kBlockSamples) / opl::kOplRateHz,
                         benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ResampleTo48k);

}  // namespace
