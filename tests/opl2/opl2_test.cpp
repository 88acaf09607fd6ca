// SPDX-License-Identifier: GPL-2.0-or-later
// The synthesizer against the YM3812's published figures: pitch, envelope
// times, waveform shapes, levels, LFO depths, and key-on behaviour.
#include "opl2/opl2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "signal_measures.h"

namespace {

constexpr double kRateHz = opl::kOplRateHz;
constexpr int kFullScale = 4084;          // one operator at 0 dB
constexpr uint8_t kModulatorSlot = 0x00;  // channel 0
constexpr uint8_t kCarrierSlot = 0x03;

// One operator's five registers, defaulting to a held sine at full level:
// sustained EG, MULT 1, instant attack, no decay, fastest release.
struct OperatorSetup {
  uint8_t flags = 0x21;  // 20h: AM, VIB, EG type, KSR, MULT
  uint8_t level = 0x00;  // 40h: KSL, TL
  uint8_t attack_decay = 0xF0;
  uint8_t sustain_release = 0x0F;
  uint8_t waveform = 0;
};

void SetOperator(opl::Opl2& chip, uint8_t slot, const OperatorSetup& op) {
  opl::WriteRegister(chip, 0x20 + slot, op.flags);
  opl::WriteRegister(chip, 0x40 + slot, op.level);
  opl::WriteRegister(chip, 0x60 + slot, op.attack_decay);
  opl::WriteRegister(chip, 0x80 + slot, op.sustain_release);
  opl::WriteRegister(chip, 0xE0 + slot, op.waveform);
}

void KeyOn(opl::Opl2& chip, int channel, int fnum, int block) {
  opl::WriteRegister(chip, 0xA0 + channel, fnum & 0xFF);
  opl::WriteRegister(chip, 0xB0 + channel, 0x20 | (block << 2) | (fnum >> 8));
}

void KeyOff(opl::Opl2& chip, int channel) {
  const uint8_t b0 = chip.registers[0xB0 + channel];
  opl::WriteRegister(chip, 0xB0 + channel, b0 & ~0x20);
}

std::vector<int16_t> Render(opl::Opl2& chip, size_t count) {
  std::vector<int16_t> out(count);
  opl::Generate(chip, out.data(), count);
  return out;
}

// A chip with wave select on and channel 0 set up as a lone carrier. The
// modulator has attack rate 0, so it never sounds; a silent operator still
// gives -1 on a negative half-wave, which would nudge the carrier's phase, so
// it runs abs-sine (never negative) at half speed (its first negative half
// comes after the carrier's first cycle even without wave select).
opl::Opl2 CarrierOnlyChip(const OperatorSetup& carrier) {
  opl::Opl2 chip;
  opl::Reset(chip);
  opl::WriteRegister(chip, 0x01, 0x20);
  SetOperator(
      chip, kModulatorSlot,
      OperatorSetup{
          .flags = 0x20, .level = 0x3F, .attack_decay = 0, .sustain_release = 0x0F, .waveform = 2});
  SetOperator(chip, kCarrierSlot, carrier);
  opl::WriteRegister(chip, 0xC0, 0x00);
  return chip;
}

// --- Pitch -------------------------------------------------------------------

struct PitchCase {
  int fnum;
  int block;
  int mult;
  double expected_hz;  // F-number x 49,716 / 2^(20 - block) x multiplier
};

class PitchTest : public testing::TestWithParam<PitchCase> {};

TEST_P(PitchTest, SineHasTheChipFrequency) {
  const PitchCase& c = GetParam();
  opl::Opl2 chip = CarrierOnlyChip({.flags = static_cast<uint8_t>(0x20 | c.mult)});
  KeyOn(chip, 0, c.fnum, c.block);
  const std::vector<int16_t> out = Render(chip, opl::kOplRateHz * 2);
  const double hz = measure::ZeroCrossingHz(out, 0, out.size(), kRateHz);
  EXPECT_NEAR(hz, c.expected_hz, c.expected_hz * 2e-4);
}

INSTANTIATE_TEST_SUITE_P(
    FnumBlockMult, PitchTest,
    testing::Values(PitchCase{0x16B, 4, 1, 275.41}, PitchCase{0x263, 4, 1, 463.51},
                    PitchCase{0x2AE, 2, 2, 260.21}, PitchCase{0x200, 5, 0, 388.41},
                    PitchCase{0x181, 3, 15, 2190.47}, PitchCase{0x198, 6, 12, 14856.54},
                    PitchCase{0x3FE, 0, 1, 48.456}, PitchCase{0x220, 7, 5, 16507.27},
                    PitchCase{0x200, 4, 11, 3884.06}, PitchCase{0x200, 3, 13, 2330.44}));

// --- Waveforms ---------------------------------------------------------------

double IdealSine(int n) {
  return kFullScale * std::sin(2.0 * M_PI * (n + 0.5) / 1024.0);
}

struct WaveCase {
  const char* name;
  uint8_t wave_select_register;  // 01h
  uint8_t waveform;              // E0h
  double (*ideal)(int phase);    // phase 0..1023 of one cycle
};

class WaveformTest : public testing::TestWithParam<WaveCase> {};

TEST_P(WaveformTest, OneCycleFollowsTheShape) {
  const WaveCase& c = GetParam();
  opl::Opl2 chip = CarrierOnlyChip({.waveform = c.waveform});
  opl::WriteRegister(chip, 0x01, c.wave_select_register);
  // F-number 512 at block 1: the phase advances exactly one table entry a
  // sample, before it is read, so sample n shows entry n + 1. Entry 0 comes
  // last, where without wave select the modulator's first negative zero
  // arrives: the cycle is checked up to there.
  KeyOn(chip, 0, 512, 1);
  const std::vector<int16_t> out = Render(chip, 1023);
  for (int n = 0; n < 1023; ++n) {
    const double ideal = c.ideal((n + 1) % 1024);
    // The log-sin and exponent tables hold about 0.3% plus a step near zero.
    ASSERT_NEAR(out[n], ideal, 0.003 * std::abs(ideal) + 8) << c.name << " at phase " << n;
  }
}

INSTANTIATE_TEST_SUITE_P(
    FourWaveforms, WaveformTest,
    testing::Values(
        WaveCase{"sine", 0x20, 0, IdealSine},
        WaveCase{"half-sine", 0x20, 1, [](int n) { return n < 512 ? IdealSine(n) : 0.0; }},
        WaveCase{"abs-sine", 0x20, 2, [](int n) { return std::abs(IdealSine(n)); }},
        WaveCase{"quarter-sine", 0x20, 3,
                 [](int n) { return (n & 0x100) ? 0.0 : std::abs(IdealSine(n & 0xFF)); }},
        WaveCase{"half-sine without wave select is a sine", 0x00, 1, IdealSine},
        WaveCase{"quarter-sine without wave select is a sine", 0x00, 3, IdealSine}));

// The chip negates a sample by inverting its bits, so a negative half-wave
// reaches one step further than the positive one, and a silent operator
// still gives -1 on it (a positive zero on the silent parts of half- and
// quarter-sine).
struct SignCase {
  const char* name;
  uint8_t level;
  uint8_t waveform;
  bool released;
  int expected_max;
  int expected_min;
};

TEST(Waveform, NegativeHalfIsOnesComplement) {
  const SignCase cases[] = {
      {"sine at full level", 0x00, 0, false, 4084, -4085},
      {"sine at TL 63", 0x3F, 0, false, 17, -18},
      {"released sine", 0x00, 0, true, 0, -1},
      {"released half-sine", 0x00, 1, true, 0, 0},
      {"released abs-sine", 0x00, 2, true, 0, 0},
      {"released quarter-sine", 0x00, 3, true, 0, 0},
  };
  for (const SignCase& c : cases) {
    opl::Opl2 chip = CarrierOnlyChip({.level = c.level, .waveform = c.waveform});
    KeyOn(chip, 0, 512, 1);  // one table entry a sample
    if (c.released) {
      Render(chip, 1024);
      KeyOff(chip, 0);
      Render(chip, 1024);  // RR 15 falls 96 dB in under 3 ms
    }
    const std::vector<int16_t> cycle = Render(chip, 1024);
    EXPECT_EQ(*std::max_element(cycle.begin(), cycle.end()), c.expected_max) << c.name;
    EXPECT_EQ(*std::min_element(cycle.begin(), cycle.end()), c.expected_min) << c.name;
  }
}

// --- Levels --------------------------------------------------------------------

double SteadyLevelDb(const OperatorSetup& carrier, int fnum, int block) {
  opl::Opl2 chip = CarrierOnlyChip(carrier);
  KeyOn(chip, 0, fnum, block);
  const std::vector<int16_t> out = Render(chip, 16384);
  return measure::RmsDb(out, 4096, out.size());
}

struct LevelCase {
  uint8_t level_register;  // KSL bits 7-6, TL bits 5-0
  int fnum;
  int block;
  double expected_attenuation_db;
};

class LevelTest : public testing::TestWithParam<LevelCase> {};

TEST_P(LevelTest, AttenuationMatchesTotalAndKeyScaleLevel) {
  const LevelCase& c = GetParam();
  const double reference = SteadyLevelDb({}, c.fnum, c.block);
  const double level = SteadyLevelDb({.level = c.level_register}, c.fnum, c.block);
  // The chip's step is 6.02/8 dB, 0.3% over the nominal 0.75, and small
  // outputs lose a little more to the exponent's truncation.
  EXPECT_NEAR(reference - level, c.expected_attenuation_db, 0.01 * c.expected_attenuation_db + 0.1);
}

// TL: 0.75 dB a step. KSL: the chip's table gives, at 6 dB/octave, 42 dB for
// F-number bits 9-6 = 15 at block 7, falling 6 dB per block below; codes
// 01b and 10b take 3 and 1.5 dB/octave.
INSTANTIATE_TEST_SUITE_P(
    TotalLevelAndKsl, LevelTest,
    testing::Values(LevelCase{0x01, 0x200, 4, 0.75}, LevelCase{0x08, 0x200, 4, 6.0},
                    LevelCase{0x20, 0x200, 4, 24.0}, LevelCase{0x3F, 0x200, 4, 47.25},
                    LevelCase{0xC0, 0x3FF, 7, 42.0}, LevelCase{0x40, 0x3FF, 7, 21.0},
                    LevelCase{0x80, 0x3FF, 7, 10.5}, LevelCase{0xC0, 0x263, 4, 19.5},
                    LevelCase{0x40, 0x100, 5, 9.0}, LevelCase{0xC0, 0x3FF, 0, 0.0},
                    LevelCase{0xC4, 0x263, 4, 22.5}));

// --- Envelope times --------------------------------------------------------------

// The chip's envelope time tables at rate 4 (R = 1, no key scaling), in ms at
// 3.58 MHz; each rate step of 4 halves them, and the two low bits of the
// rate speed them by (4 + low) / 4.
constexpr double kAttack10To90MsAtRate4 = 1482.75;
constexpr double kDecay10To90MsAtRate4 = 8212.48;

double TableMs(double ms_at_rate4, int rate) {
  return ms_at_rate4 / std::pow(2.0, rate / 4 - 1) * 4.0 / (4 + rate % 4);
}

// Notes of 3,107 Hz: exactly 16 samples a cycle, so every window of 16 holds
// the cycle's peak.
constexpr int kCycleSamples = 16;

std::vector<int> CyclePeaks(const std::vector<int16_t>& out, size_t from) {
  std::vector<int> peaks;
  for (size_t i = from; i + kCycleSamples <= out.size(); i += kCycleSamples) {
    peaks.push_back(measure::Peak(out, i, i + kCycleSamples));
  }
  return peaks;
}

// Milliseconds between the first cycles passing 10% and 90% of full scale
// (rising), or 90% and 10% (falling).
double TenToNinetyMs(const std::vector<int>& peaks, bool rising) {
  int t10 = -1;
  int t90 = -1;
  for (int i = 0; i < static_cast<int>(peaks.size()); ++i) {
    const bool past10 = rising ? peaks[i] >= 0.1 * kFullScale : peaks[i] <= 0.1 * kFullScale;
    const bool past90 = rising ? peaks[i] >= 0.9 * kFullScale : peaks[i] <= 0.9 * kFullScale;
    if (past10 && t10 < 0) t10 = i;
    if (past90 && t90 < 0) t90 = i;
  }
  if (t10 < 0 || t90 < 0) return -1.0;
  return std::abs(t90 - t10) * kCycleSamples * 1000.0 / kRateHz;
}

enum class Phase { kAttack, kDecay, kRelease };

struct EnvelopeCase {
  Phase phase;
  int rate_register;  // AR, DR or RR
  // The note, and what key scaling adds to the rate: block 7 and F-number
  // 200h give key code 15 (block and F-number bit 9); with KSR off the rate
  // gains code / 4 = 3. F-number 100h at MULT 2 sounds the same, with bit 9
  // clear and bit 8 set: NOTE-SEL chooses which one counts.
  int key_scale = 3;
  uint8_t flags = 0x21;  // sustained, MULT 1
  int fnum = 0x200;
  uint8_t keyboard_split = 0x00;  // 08h
};

class EnvelopeTimeTest : public testing::TestWithParam<EnvelopeCase> {};

TEST_P(EnvelopeTimeTest, TenToNinetyPercentMatchesTheTable) {
  const EnvelopeCase& c = GetParam();
  const int rate = 4 * c.rate_register + c.key_scale;
  OperatorSetup carrier{.flags = c.flags};
  double expected_ms = 0.0;
  switch (c.phase) {
    case Phase::kAttack:
      carrier.attack_decay = static_cast<uint8_t>(c.rate_register << 4);
      expected_ms = TableMs(kAttack10To90MsAtRate4, rate);
      break;
    case Phase::kDecay:  // down to SL 15, 93 dB
      carrier.attack_decay = static_cast<uint8_t>(0xF0 | c.rate_register);
      carrier.sustain_release = 0xFF;
      expected_ms = TableMs(kDecay10To90MsAtRate4, rate);
      break;
    case Phase::kRelease:
      carrier.sustain_release = static_cast<uint8_t>(c.rate_register);
      expected_ms = TableMs(kDecay10To90MsAtRate4, rate);
      break;
  }
  opl::Opl2 chip = CarrierOnlyChip(carrier);
  opl::WriteRegister(chip, 0x08, c.keyboard_split);
  KeyOn(chip, 0, c.fnum, 7);
  const size_t span = static_cast<size_t>(expected_ms * 3.0 * kRateHz / 1000.0) + 4096;
  std::vector<int16_t> out = Render(chip, span);
  size_t from = 0;
  if (c.phase == Phase::kRelease) {
    KeyOff(chip, 0);
    from = out.size();
    const std::vector<int16_t> tail = Render(chip, span);
    out.insert(out.end(), tail.begin(), tail.end());
  }
  const double ms = TenToNinetyMs(CyclePeaks(out, from), c.phase == Phase::kAttack);
  // The counter steps in patterns of eight, and the exponential attack
  // crosses 90% one step later than the table counts (about 6% at every
  // rate): allow 4% for decay and release, 8% for attack. A rate off by one
  // is at least 14% off.
  const double tolerance = c.phase == Phase::kAttack ? 0.08 : 0.04;
  EXPECT_NEAR(ms, expected_ms, expected_ms * tolerance + 0.7);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, EnvelopeTimeTest,
    testing::Values(EnvelopeCase{Phase::kAttack, 3}, EnvelopeCase{Phase::kAttack, 5},
                    EnvelopeCase{Phase::kAttack, 7}, EnvelopeCase{Phase::kDecay, 2},
                    EnvelopeCase{Phase::kDecay, 5}, EnvelopeCase{Phase::kDecay, 8},
                    EnvelopeCase{Phase::kRelease, 3}, EnvelopeCase{Phase::kRelease, 6},
                    EnvelopeCase{Phase::kRelease, 9},
                    // KSR on: the whole key code; NOTE-SEL off takes bit 9, on takes bit 8.
                    EnvelopeCase{Phase::kDecay, 4, 15, 0x31, 0x200, 0x00},
                    EnvelopeCase{Phase::kDecay, 4, 14, 0x32, 0x100, 0x00},
                    EnvelopeCase{Phase::kDecay, 4, 15, 0x32, 0x100, 0x40},
                    EnvelopeCase{Phase::kAttack, 4, 15, 0x32, 0x100, 0x40}));

TEST(EnvelopeShape, DecayStopsAtTheSustainLevelOrFallsOnWhenPercussive) {
  struct Case {
    uint8_t flags;
    uint8_t sustain_release;
    double expected_db_below_full;  // after the decay settles; -1 = silent
  };
  const Case cases[] = {
      {0x21, 0x4F, 12.0},  // sustained: SL 4 = 12 dB, held while the key is down
      {0x21, 0xEF, 42.0},  // SL 14 = 42 dB
      {0x01, 0x45, -1.0},  // percussive: on down at the release rate
  };
  const double full_db = 20.0 * std::log10(kFullScale / std::sqrt(2.0));
  for (const Case& c : cases) {
    opl::Opl2 chip = CarrierOnlyChip(
        {.flags = c.flags, .attack_decay = 0xFA, .sustain_release = c.sustain_release});
    KeyOn(chip, 0, 0x200, 4);
    const std::vector<int16_t> out = Render(chip, opl::kOplRateHz * 3);
    const double late_db = measure::RmsDb(out, out.size() - 8192, out.size());
    if (c.expected_db_below_full < 0) {
      EXPECT_LE(measure::Peak(out, out.size() - 8192, out.size()), 1) << "flags " << int(c.flags);
    } else {
      EXPECT_NEAR(full_db - late_db, c.expected_db_below_full,
                  0.01 * c.expected_db_below_full + 0.1)
          << "SL " << (c.sustain_release >> 4);
    }
  }
}

// Fully released, an operator is left with the negative zero of its
// negative half-wave: -1, never louder.
TEST(EnvelopeShape, SilentOnceReleased) {
  opl::Opl2 chip = CarrierOnlyChip({.sustain_release = 0x0A});
  KeyOn(chip, 0, 0x263, 4);
  Render(chip, 4096);
  KeyOff(chip, 0);
  Render(chip, opl::kOplRateHz);  // RR 10 falls 96 dB in about 80 ms
  const std::vector<int16_t> out = Render(chip, 8192);
  EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0);
  EXPECT_EQ(*std::min_element(out.begin(), out.end()), -1);
}

// --- Key-on ------------------------------------------------------------------------

TEST(KeyOn, OffAndOnBetweenTwoSamplesRestartsPhaseAndEnvelope) {
  opl::Opl2 fresh = CarrierOnlyChip({});
  KeyOn(fresh, 0, 0x263, 4);
  const std::vector<int16_t> expected = Render(fresh, 512);

  opl::Opl2 chip = CarrierOnlyChip({});
  KeyOn(chip, 0, 0x263, 4);
  Render(chip, 1234);  // mid-cycle
  KeyOff(chip, 0);
  KeyOn(chip, 0, 0x263, 4);
  EXPECT_EQ(Render(chip, 512), expected);
}

TEST(KeyOn, RetriggerAttacksFromTheCurrentLevel) {
  // AR 4 takes about 700 ms to rise; RR 2 keeps most of the level 50 ms after key-off.
  opl::Opl2 chip = CarrierOnlyChip({.attack_decay = 0x40, .sustain_release = 0x02});
  KeyOn(chip, 0, 0x263, 4);
  Render(chip, opl::kOplRateHz * 2);
  KeyOff(chip, 0);
  const std::vector<int16_t> released = Render(chip, opl::kOplRateHz / 20);
  const int before = measure::Peak(released, released.size() - 256, released.size());
  KeyOn(chip, 0, 0x263, 4);
  const std::vector<int16_t> after = Render(chip, 256);
  EXPECT_GT(before, kFullScale / 2);
  EXPECT_GE(measure::Peak(after, 0, after.size()), before * 9 / 10);
}

// --- Modulation --------------------------------------------------------------------

TEST(Feedback, AddsHarmonicsToTheModulator) {
  // Modulator alone (additive, carrier silent), 388 Hz, at feedback 0, 4, 7.
  // Feedback 4 is a modulation index of pi/2, 7 of 4 pi (the operator turns
  // noisy); the second harmonic grows with it.
  struct Case {
    int feedback;
    double min_second_harmonic_db;  // relative to the fundamental
    double max_second_harmonic_db;
  };
  const Case cases[] = {{0, -400.0, -60.0}, {4, -20.0, -3.0}, {7, -12.0, 40.0}};
  const double f0 = 0x200 * kRateHz / (1 << 16);
  for (const Case& c : cases) {
    opl::Opl2 chip;
    opl::Reset(chip);
    SetOperator(chip, kModulatorSlot, {});
    SetOperator(chip, kCarrierSlot, {.level = 0x3F, .attack_decay = 0});
    opl::WriteRegister(chip, 0xC0, static_cast<uint8_t>((c.feedback << 1) | 1));
    KeyOn(chip, 0, 0x200, 4);
    const std::vector<int16_t> out = Render(chip, 16384);
    const double h1 = measure::ToneDb(out, 4096, out.size(), f0, kRateHz);
    const double h2 = measure::ToneDb(out, 4096, out.size(), 2 * f0, kRateHz);
    EXPECT_GT(h2 - h1, c.min_second_harmonic_db) << "feedback " << c.feedback;
    EXPECT_LT(h2 - h1, c.max_second_harmonic_db) << "feedback " << c.feedback;
  }
}

TEST(Connection, FmBendsTheCarrierAndAdditiveSumsBothOperators) {
  // Modulator at MULT 2, 12 dB down; carrier MULT 1. FM puts energy at the
  // sidebands f0 +- 2 f0, i.e. 3 f0; additive only at f0 and 2 f0.
  const double f0 = 0x200 * kRateHz / (1 << 16);
  for (int additive : {0, 1}) {
    opl::Opl2 chip;
    opl::Reset(chip);
    SetOperator(chip, kModulatorSlot, {.flags = 0x22, .level = 0x10});
    SetOperator(chip, kCarrierSlot, {});
    opl::WriteRegister(chip, 0xC0, static_cast<uint8_t>(additive));
    KeyOn(chip, 0, 0x200, 4);
    const std::vector<int16_t> out = Render(chip, 16384);
    const double h1 = measure::ToneDb(out, 4096, out.size(), f0, kRateHz);
    const double h2 = measure::ToneDb(out, 4096, out.size(), 2 * f0, kRateHz);
    const double h3 = measure::ToneDb(out, 4096, out.size(), 3 * f0, kRateHz);
    if (additive) {
      EXPECT_NEAR(h1 - h2, 12.0, 0.2);
      EXPECT_LT(h3 - h1, -60.0);
    } else {
      EXPECT_LT(h2 - h1, -60.0);
      EXPECT_GT(h3 - h1, -20.0);
    }
  }
}

struct LfoCase {
  uint8_t depth_register;  // BDh
  double expected;         // tremolo: dB peak to peak; vibrato: cents either way
};

class TremoloTest : public testing::TestWithParam<LfoCase> {};

TEST_P(TremoloTest, SwingsTheLevelByTheSelectedDepth) {
  opl::Opl2 chip = CarrierOnlyChip({.flags = 0xA1});
  opl::WriteRegister(chip, 0xBD, GetParam().depth_register);
  KeyOn(chip, 0, 0x200, 7);
  const std::vector<int16_t> out = Render(chip, opl::kOplRateHz);  // 3.7 cycles at 3.7 Hz
  const std::vector<int> peaks = CyclePeaks(out, 0);
  int low = kFullScale;
  int high = 0;
  for (int p : peaks) low = std::min(low, p), high = std::max(high, p);
  EXPECT_NEAR(20.0 * std::log10(static_cast<double>(high) / low), GetParam().expected, 0.2);
}

INSTANTIATE_TEST_SUITE_P(Depths, TremoloTest,
                         testing::Values(LfoCase{0x80, 4.8}, LfoCase{0x00, 1.0}));

class VibratoTest : public testing::TestWithParam<LfoCase> {};

TEST_P(VibratoTest, BendsThePitchByTheSelectedDepth) {
  // F-number 768 at block 5, 1,165 Hz: vibrato moves it by 6 (or 3) F-number
  // units, 13.5 (or 6.75) cents. The LFO holds each of its eight steps for
  // 1,024 samples, counting from reset.
  opl::Opl2 chip = CarrierOnlyChip({.flags = 0x61});
  opl::WriteRegister(chip, 0xBD, GetParam().depth_register);
  KeyOn(chip, 0, 0x300, 5);
  const std::vector<int16_t> out = Render(chip, 8 * 1024);
  const double centre = 0x300 * kRateHz / (1 << 15);
  double high = 0.0;
  double low = 1e9;
  for (size_t step = 0; step < 8; ++step) {
    const double hz = measure::ZeroCrossingHz(out, step * 1024, (step + 1) * 1024, kRateHz);
    high = std::max(high, hz);
    low = std::min(low, hz);
  }
  EXPECT_NEAR(1200.0 * std::log2(high / centre), GetParam().expected, 1.0);
  EXPECT_NEAR(1200.0 * std::log2(centre / low), GetParam().expected, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Depths, VibratoTest,
                         testing::Values(LfoCase{0x40, 14.0}, LfoCase{0x00, 7.0}));

// --- Chip as a whole ------------------------------------------------------------------

TEST(Chip, ResetIsSilentAndTwoChipsDoNotShareState) {
  opl::Opl2 quiet;
  opl::Reset(quiet);
  const std::vector<int16_t> silence = Render(quiet, 4096);
  EXPECT_EQ(measure::Peak(silence, 0, silence.size()), 0);

  opl::Opl2 low = CarrierOnlyChip({});
  opl::Opl2 high = CarrierOnlyChip({.waveform = 2});
  KeyOn(low, 0, 0x16B, 3);
  KeyOn(high, 0, 0x2AE, 5);
  std::vector<int16_t> interleaved_low;
  std::vector<int16_t> interleaved_high;
  for (int i = 0; i < 16; ++i) {
    const std::vector<int16_t> a = Render(low, 333);
    const std::vector<int16_t> b = Render(high, 333);
    interleaved_low.insert(interleaved_low.end(), a.begin(), a.end());
    interleaved_high.insert(interleaved_high.end(), b.begin(), b.end());
  }
  opl::Opl2 solo = CarrierOnlyChip({});
  KeyOn(solo, 0, 0x16B, 3);
  EXPECT_EQ(Render(solo, interleaved_low.size()), interleaved_low);
  opl::Opl2 solo_high = CarrierOnlyChip({.waveform = 2});
  KeyOn(solo_high, 0, 0x2AE, 5);
  EXPECT_EQ(Render(solo_high, interleaved_high.size()), interleaved_high);
}

TEST(Chip, NineLoudChannelsClipToSixteenBits) {
  opl::Opl2 chip;
  opl::Reset(chip);
  constexpr uint8_t kSlots[9] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};
  for (int ch = 0; ch < 9; ++ch) {
    // Additive with both operators at full level: up to 8,168 per channel.
    SetOperator(chip, kSlots[ch], {});
    SetOperator(chip, kSlots[ch] + 3, {});
    opl::WriteRegister(chip, 0xC0 + ch, 0x01);
    KeyOn(chip, ch, 0x200, 4);
  }
  const std::vector<int16_t> out = Render(chip, 4096);
  int at_top = 0;
  for (int16_t s : out) at_top += (s == 32767 || s == -32768);
  EXPECT_GT(at_top, 0);
  EXPECT_EQ(measure::Peak(out, 0, out.size()), 32768);
}

}  // namespace
