// SPDX-License-Identifier: GPL-2.0-or-later
// The resampler: tones keep their frequency and level, tones above the new
// Nyquist frequency do not fold back, and chunking never changes the output.
#include "host/sound/resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "opl2/opl2.h"
#include "signal_measures.h"

namespace {

constexpr double kAmplitude = 10000.0;
constexpr double kAmplitudeDb = 80.0;  // 20 log10(10,000)

std::vector<int16_t> Tone(double hz, double rate_hz, size_t count) {
  std::vector<int16_t> x(count);
  for (size_t i = 0; i < count; ++i) {
    x[i] = static_cast<int16_t>(std::lround(kAmplitude * std::sin(2.0 * M_PI * hz * i / rate_hz)));
  }
  return x;
}

// Pushes `in` through in chunks of `push_chunk`, pulling `pull_chunk` at a time.
std::vector<int16_t> Convert(host::Resampler& r, const std::vector<int16_t>& in, size_t push_chunk,
                             size_t pull_chunk) {
  std::vector<int16_t> out;
  std::vector<int16_t> block(pull_chunk);
  size_t pushed = 0;
  while (pushed < in.size()) {
    pushed += host::ResamplerPush(r, in.data() + pushed, std::min(push_chunk, in.size() - pushed));
    size_t got;
    while ((got = host::ResamplerPull(r, block.data(), block.size())) > 0) {
      out.insert(out.end(), block.begin(), block.begin() + got);
    }
  }
  return out;
}

struct ToneCase {
  int output_rate_hz;
  double tone_hz;
};

class ResamplerToneTest : public testing::TestWithParam<ToneCase> {};

TEST_P(ResamplerToneTest, PassbandToneKeepsFrequencyAndLevel) {
  const ToneCase& c = GetParam();
  auto r = std::make_unique<host::Resampler>();
  ASSERT_TRUE(host::ResamplerInit(*r, opl::kOplRateHz, c.output_rate_hz));
  const std::vector<int16_t> out =
      Convert(*r, Tone(c.tone_hz, opl::kOplRateHz, opl::kOplRateHz), 1000, 512);
  ASSERT_GT(out.size(), static_cast<size_t>(c.output_rate_hz / 2));
  const size_t begin = 1024;
  EXPECT_NEAR(measure::ZeroCrossingHz(out, begin, out.size(), c.output_rate_hz), c.tone_hz,
              c.tone_hz * 1e-4);
  EXPECT_NEAR(measure::ToneDb(out, begin, out.size(), c.tone_hz, c.output_rate_hz), kAmplitudeDb,
              0.1);
}

INSTANTIATE_TEST_SUITE_P(Rates, ResamplerToneTest,
                         testing::Values(ToneCase{48'000, 440.0}, ToneCase{48'000, 17'000.0},
                                         ToneCase{44'100, 1'000.0}, ToneCase{44'100, 15'000.0},
                                         ToneCase{22'050, 6'000.0}, ToneCase{96'000, 20'000.0}));

class ResamplerAliasTest : public testing::TestWithParam<ToneCase> {};

TEST_P(ResamplerAliasTest, ToneAboveTheNewNyquistIsRemoved) {
  const ToneCase& c = GetParam();
  auto r = std::make_unique<host::Resampler>();
  ASSERT_TRUE(host::ResamplerInit(*r, opl::kOplRateHz, c.output_rate_hz));
  const std::vector<int16_t> out =
      Convert(*r, Tone(c.tone_hz, opl::kOplRateHz, opl::kOplRateHz / 2), 4096, 4096);
  // Everything left is alias or rounding: at least 80 dB below the tone.
  EXPECT_LT(measure::RmsDb(out, 1024, out.size()), kAmplitudeDb - 3.0 - 80.0);
}

INSTANTIATE_TEST_SUITE_P(Rates, ResamplerAliasTest,
                         testing::Values(ToneCase{48'000, 24'500.0}, ToneCase{44'100, 23'000.0},
                                         ToneCase{44'100, 24'000.0}, ToneCase{22'050, 15'000.0}));

// The kernel itself, at every tabulated position and halfway to the next,
// in double precision: flat through the passband, and deep enough in the
// stopband that nothing which folds back survives the 16-bit output.
struct KernelCase {
  int output_rate_hz;
  double passband_end_hz;
};

class ResamplerKernelTest : public testing::TestWithParam<KernelCase> {};

TEST_P(ResamplerKernelTest, FlatPassbandAndDeepStopband) {
  const KernelCase& c = GetParam();
  auto r = std::make_unique<host::Resampler>();
  ASSERT_TRUE(host::ResamplerInit(*r, opl::kOplRateHz, c.output_rate_hz));
  const double stopband_begin_hz = c.output_rate_hz / 2.0;
  double flattest = 0.0;
  double shallowest = 1e9;
  for (int phase = 0; phase < host::kResamplerPhases; phase += 3) {
    for (double blend : {0.0, 0.5}) {
      const host::ResamplerKernelPhase& k = r->kernel[phase];
      auto gain_db = [&](double hz) {
        double re = 0.0, im = 0.0;
        for (int j = 0; j < host::kResamplerTaps; ++j) {
          const double tap = k.value[j] + blend * (k.slope[j] + blend * k.curvature[j]);
          re += tap * std::cos(2.0 * M_PI * hz / opl::kOplRateHz * j);
          im -= tap * std::sin(2.0 * M_PI * hz / opl::kOplRateHz * j);
        }
        return 10.0 * std::log10(re * re + im * im);
      };
      for (double hz = 0.0; hz <= c.passband_end_hz; hz += c.passband_end_hz / 40.0) {
        flattest = std::max(flattest, std::abs(gain_db(hz)));
      }
      for (double hz = stopband_begin_hz; hz < opl::kOplRateHz / 2.0; hz += 29.0) {
        shallowest = std::min(shallowest, -gain_db(hz));
      }
    }
  }
  EXPECT_LT(flattest, 0.0001);
  EXPECT_GT(shallowest, 125.0);
}

INSTANTIATE_TEST_SUITE_P(Rates, ResamplerKernelTest,
                         testing::Values(KernelCase{48'000, 20'000.0},
                                         KernelCase{44'100, 18'500.0}));

TEST(Resampler, ChunkingDoesNotChangeTheOutput) {
  std::vector<int16_t> in = Tone(3'000.0, opl::kOplRateHz, 30'000);
  for (size_t i = 0; i < in.size(); i += 97) in[i] = static_cast<int16_t>(i * 31);  // clicks
  auto whole = std::make_unique<host::Resampler>();
  auto bits = std::make_unique<host::Resampler>();
  ASSERT_TRUE(host::ResamplerInit(*whole, opl::kOplRateHz, 48'000));
  ASSERT_TRUE(host::ResamplerInit(*bits, opl::kOplRateHz, 48'000));
  const std::vector<int16_t> a = Convert(*whole, in, 4096, 4096);
  const std::vector<int16_t> b = Convert(*bits, in, 7, 3);
  EXPECT_EQ(a, b);
  // The ratio is exact: 30,000 in gives 30,000 x 48,000 / 49,716 out, less
  // the half kernel still waiting for input (counted at the output's rate).
  const double expected = (30'000.0 - host::kResamplerDelayInputSamples) * 48'000 / opl::kOplRateHz;
  EXPECT_NEAR(static_cast<double>(a.size()), expected, 2.0);
}

// A device found a little fast: the output taken at 48,024 Hz from the
// middle on gives that many more samples a second, and the tone goes on
// without a step where the rate changed.
TEST(Resampler, AChangedOutputRateTakesOverSmoothly) {
  const std::vector<int16_t> in = Tone(1'000.0, opl::kOplRateHz, 2 * opl::kOplRateHz);
  auto r = std::make_unique<host::Resampler>();
  ASSERT_TRUE(host::ResamplerInit(*r, opl::kOplRateHz, 48'000));
  const size_t half = in.size() / 2;
  std::vector<int16_t> out = Convert(*r, {in.begin(), in.begin() + half}, 1000, 512);
  const size_t changed_at = out.size();
  ASSERT_TRUE(host::ResamplerSetOutputRate(*r, 48'024));
  const std::vector<int16_t> rest = Convert(*r, {in.begin() + half, in.end()}, 1000, 512);
  out.insert(out.end(), rest.begin(), rest.end());
  EXPECT_NEAR(static_cast<double>(rest.size()), 48'024.0, 2.0);
  // A 1 kHz tone of amplitude 10,000 moves at most 2π·10,000·1,000/48,000
  // ≈ 1,309 between two samples.
  for (size_t i = changed_at - 64; i < changed_at + 64; ++i)
    EXPECT_LE(std::abs(out[i + 1] - out[i]), 1'320) << i;
  EXPECT_FALSE(host::ResamplerSetOutputRate(*r, 3'999));
  EXPECT_EQ(r->output_rate_hz, 48'024u);
}

TEST(Resampler, RejectsRatesOutsideItsRange) {
  auto r = std::make_unique<host::Resampler>();
  const int16_t sample = 1000;
  int16_t out[4];
  for (auto [in_hz, out_hz] : {std::pair{0, 48'000}, std::pair{49'716, 3'999},
                               std::pair{49'716, 400'000}, std::pair{-1, -1}}) {
    EXPECT_FALSE(host::ResamplerInit(*r, in_hz, out_hz)) << in_hz << " -> " << out_hz;
    EXPECT_EQ(host::ResamplerPush(*r, &sample, 1), 0u);
    EXPECT_EQ(host::ResamplerPull(*r, out, 4), 0u);
  }
}

}  // namespace
