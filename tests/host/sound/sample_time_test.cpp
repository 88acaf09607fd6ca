// SPDX-License-Identifier: GPL-2.0-or-later
// Emulated time and sample counts, one into the other, past the lengths
// where a plain product would overflow.
#include "host/sound/sample_time.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace host {
namespace {

constexpr int k48kHz = 48'000;

TEST(SamplesToPs, ExactPastTheProductsOverflow) {
  struct Case {
    int64_t samples;
    int rate_hz;
    pc::EmuTime ps;
  };
  const Case cases[] = {
      {0, k48kHz, 0},
      {1, k48kHz, 20'833'333},
      {k48kHz, k48kHz, pc::kPsPerSecond},
      // 192 s at 48 kHz: where samples × 10¹² no longer fits in 64 bits.
      {192LL * k48kHz + 24'000, k48kHz, 192 * pc::kPsPerSecond + pc::kPsPerSecond / 2},
      {24LL * 3600 * k48kHz, k48kHz, 24LL * 3600 * pc::kPsPerSecond},
      {49'716LL * 1000 + 1, 49'716, 1000 * pc::kPsPerSecond + 20'114'248},
  };
  for (const Case& c : cases) EXPECT_EQ(SamplesToPs(c.samples, c.rate_hz), c.ps) << c.samples;
}

// The sample playing at a time, both ways round: every count of samples
// starts at its own time, and the picosecond before it is the sample before.
TEST(SampleAtTime, InvertsSamplesToPsAtAnyLength) {
  struct Case {
    int64_t samples;
    int rate_hz;
  };
  const Case cases[] = {
      {1, k48kHz},
      {192LL * k48kHz + 24'000, k48kHz},
      {24LL * 3600 * k48kHz + 1, k48kHz},
      {49'716LL * 1000 + 1, 49'716},
      {49'716LL * 7 * 24 * 3600 + 12'345, 49'716},
  };
  for (const Case& c : cases) {
    const pc::EmuTime at = SamplesToPs(c.samples, c.rate_hz);
    EXPECT_EQ(SampleAtTime(at + 1, c.rate_hz), c.samples) << c.samples;
    EXPECT_EQ(SampleAtTime(at - 1, c.rate_hz), c.samples - 1) << c.samples;
  }
  EXPECT_EQ(SampleAtTime(0, k48kHz), 0);
  EXPECT_EQ(SampleAtTime(pc::kPsPerSecond, 49'716), 49'716);
}

}  // namespace
}  // namespace host
