// SPDX-License-Identifier: GPL-2.0-or-later
// The DAC's output stage: each sample keeps its top 10 significant bits and
// lands in the middle of the step it falls in.
#include "opl2/ym3014.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "opl2/opl2.h"
#include "song_writes.h"

namespace {

TEST(Ym3014, KeepsTenSignificantBitsAndCentresTheStep) {
  struct Case {
    int in;
    int out;
  };
  const Case cases[] = {
      {0, 0},         {1, 1},         {-1, -1},       {511, 511},       {-512, -512},
      {512, 513},     {513, 513},     {-513, -513},   {-514, -513},     {1023, 1023},
      {1024, 1026},   {1027, 1026},   {-1025, -1026}, {4085, 4084},     {-4086, -4084},
      {16383, 16368}, {16384, 16416}, {32767, 32736}, {-32768, -32736},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(opl::Ym3014Output(static_cast<int16_t>(c.in)), c.out) << c.in;
  }
}

// Over the whole 16-bit range: never further than half a step of the range
// from the input, never out of order.
TEST(Ym3014, EveryInputWithinHalfAStepAndInOrder) {
  int previous = INT32_MIN;
  for (int x = -32768; x <= 32767; ++x) {
    const int out = opl::Ym3014Output(static_cast<int16_t>(x));
    int step = 1;
    while (std::abs(x) >= 512 * step && step < 64) step *= 2;
    ASSERT_LE(std::abs(out - x), step / 2) << x;
    ASSERT_GE(out, previous) << x;
    previous = out;
  }
}

// On the intro's song the DAC's rounding stays some 61 dB under the music
// (-61.5 dB); dropping the bits without centring the step would leave a bias
// and only 56 dB.
TEST(Ym3014, OnTheIntrosSongTheDifferenceIsFarBelowTheMusic) {
  constexpr double kSeconds = 60.0;
  const uint32_t total = song_writes::SamplesOf(kSeconds);
  std::vector<int16_t> linear(total);
  opl::Opl2 chip;
  opl::Reset(chip);
  song_writes::Play(
      song_writes::IntroSong(kSeconds), linear.data(), total,
      [&](uint8_t r, uint8_t v) { opl::WriteRegister(chip, r, v); },
      [&](int16_t* o, uint32_t n) { opl::Generate(chip, o, n); });
  std::vector<int16_t> dac = linear;
  opl::Ym3014Quantise(dac.data(), dac.size());
  double signal = 0.0;
  double difference = 0.0;
  for (uint32_t i = 0; i < total; ++i) {
    signal += static_cast<double>(linear[i]) * linear[i];
    difference += static_cast<double>(dac[i] - linear[i]) * (dac[i] - linear[i]);
  }
  const double db = 10.0 * std::log10(difference / signal);
  RecordProperty("difference_db", std::to_string(db));
  EXPECT_GT(db, -64.0) << db;
  EXPECT_LT(db, -59.0) << db;
}

}  // namespace
