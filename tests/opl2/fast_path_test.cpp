// SPDX-License-Identifier: GPL-2.0-or-later
// The synthesizer against its reference model, a plain sample-by-sample
// rendering of the same chip: the same register writes must give the same
// samples, bit for bit, and leave the same state behind, however the
// rendering is cut into calls.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "opl2/opl2.h"
#include "opl2_reference_model.h"
#include "song_writes.h"

namespace {

using song_writes::Write;

constexpr uint8_t kSlots[opl::kOplChannels] = {0x00, 0x01, 0x02, 0x08, 0x09,
                                               0x0A, 0x10, 0x11, 0x12};

struct Rendering {
  std::vector<int16_t> samples;
  opl::Opl2 chip;
  opl_reference::Opl2 model;
};

// Renders `writes` through both; `chunk` > 0 also cuts every stretch between
// two writes into calls of at most that many samples.
Rendering RenderBoth(const std::vector<Write>& writes, uint32_t total, uint32_t chunk,
                     std::vector<int16_t>& model_samples) {
  Rendering r{std::vector<int16_t>(total), {}, {}};
  model_samples.assign(total, 0);
  opl::Reset(r.chip);
  opl_reference::Reset(r.model);
  song_writes::Play(
      writes, r.samples.data(), total,
      [&](uint8_t reg, uint8_t v) { opl::WriteRegister(r.chip, reg, v); },
      [&](int16_t* out, uint32_t n) {
        for (uint32_t done = 0; done < n;) {
          const uint32_t part = chunk ? std::min(chunk, n - done) : n - done;
          opl::Generate(r.chip, out + done, part);
          done += part;
        }
      });
  song_writes::Play(
      writes, model_samples.data(), total,
      [&](uint8_t reg, uint8_t v) { opl_reference::WriteRegister(r.model, reg, v); },
      [&](int16_t* out, uint32_t n) { opl_reference::Generate(r.model, out, n); });
  return r;
}

// The first differing sample, or -1.
long FirstDifference(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return static_cast<long>(i);
  }
  return a.size() == b.size() ? -1 : static_cast<long>(std::min(a.size(), b.size()));
}

void ExpectSameState(const opl::Opl2& chip, const opl_reference::Opl2& model) {
  EXPECT_EQ(std::memcmp(chip.registers, model.registers, sizeof chip.registers), 0);
  for (int op = 0; op < opl::kOplOperators; ++op) {
    EXPECT_EQ(chip.operators[op].phase, model.operators[op].phase) << "operator " << op;
    EXPECT_EQ(chip.operators[op].envelope, model.operators[op].envelope) << "operator " << op;
    EXPECT_EQ(chip.operators[op].envelope_stage, model.operators[op].envelope_stage)
        << "operator " << op;
    EXPECT_EQ(chip.operators[op].output, model.operators[op].output) << "operator " << op;
    EXPECT_EQ(chip.operators[op].key, model.operators[op].key) << "operator " << op;
    EXPECT_EQ(chip.operators[op].key_edge, model.operators[op].key_edge) << "operator " << op;
  }
  for (int ch = 0; ch < opl::kOplChannels; ++ch) {
    EXPECT_EQ(chip.channels[ch].feedback_history[0], model.channels[ch].feedback_history[0]);
    EXPECT_EQ(chip.channels[ch].feedback_history[1], model.channels[ch].feedback_history[1]);
    EXPECT_EQ(chip.channels[ch].note_select, model.channels[ch].note_select);
  }
  EXPECT_EQ(chip.sample_count, model.sample_count);
  EXPECT_EQ(chip.noise, model.noise);
  EXPECT_EQ(chip.tremolo, model.tremolo);
}

void ExpectIdentical(const std::vector<Write>& writes, uint32_t total, uint32_t chunk) {
  std::vector<int16_t> model_samples;
  const Rendering r = RenderBoth(writes, total, chunk, model_samples);
  const long at = FirstDifference(r.samples, model_samples);
  ASSERT_EQ(at, -1) << "first difference at sample " << at << ": " << r.samples[at] << " vs "
                    << model_samples[at];
  ExpectSameState(r.chip, r.model);
}

// --- The intro's song ---------------------------------------------------------

TEST(FastPath, IntroSongIsBitIdenticalThroughItsLoop) {
  constexpr double kSeconds = 190.0;  // the song runs about 180 s, then starts over
  ExpectIdentical(song_writes::IntroSong(kSeconds), song_writes::SamplesOf(kSeconds), 0);
}

TEST(FastPath, CuttingTheCallsAnywhereChangesNothing) {
  const std::vector<Write> writes = song_writes::IntroSong(8.0);
  for (uint32_t chunk : {1u, 2u, 63u, 64u, 65u, 511u, 513u, 1023u}) {
    SCOPED_TRACE(chunk);
    ExpectIdentical(writes, song_writes::SamplesOf(8.0), chunk);
  }
}

// --- Every waveform, feedback and connection ------------------------------------

struct Voicing {
  int waveform_mod;
  int waveform_car;
  int feedback;
  bool additive;
};

// Keys one voicing on all nine channels (vibrato, tremolo, KSR and KSL on
// some of them, at different pitches), releases it at an odd sample and keys
// it again while the tails ring: fast and slow envelopes, the LFOs' whole
// cycles, and the quiet path of fully released operators.
std::vector<Write> VoicingScript(const Voicing& v, uint8_t depth) {
  std::vector<Write> w;
  auto at = [&](uint32_t sample, int reg, int value) {
    w.push_back({sample, static_cast<uint8_t>(reg), static_cast<uint8_t>(value)});
  };
  at(0, 0x01, 0x20);
  at(0, 0xBD, depth);
  for (int ch = 0; ch < opl::kOplChannels; ++ch) {
    for (int op = 0; op < 2; ++op) {
      const int slot = kSlots[ch] + 3 * op;
      const int flags = (ch & 1 ? 0x80 : 0) | (ch & 2 ? 0x40 : 0) | (ch & 4 ? 0x20 : 0) |
                        (ch % 3 == 0 ? 0x10 : 0) | ((ch + op) % 16);
      at(0, 0x20 + slot, flags);
      at(0, 0x40 + slot, (ch % 4) << 6 | (op ? 0x02 * ch : 0x10 + ch));
      at(0, 0x60 + slot, op ? 0xF0 | (ch + 2) % 16 : 0x30 + 0x11 * ch % 0xD0);
      at(0, 0x80 + slot, (ch * 0x13 + op * 0x31) & 0xFF);
      at(0, 0xE0 + slot, op ? v.waveform_car : v.waveform_mod);
    }
    at(0, 0xC0 + ch, v.feedback << 1 | v.additive);
    const int fnum = 0x100 + 0x57 * ch;
    at(0, 0xA0 + ch, fnum & 0xFF);
    at(0, 0xB0 + ch, 0x20 | (1 + ch % 7) << 2 | fnum >> 8);
  }
  for (int ch = 0; ch < opl::kOplChannels; ++ch) {
    const int fnum = 0x100 + 0x57 * ch;
    at(30'001 + 17 * ch, 0xB0 + ch, (1 + ch % 7) << 2 | fnum >> 8);
    at(60'000 + 1'001 * ch, 0xB0 + ch, 0x20 | (1 + ch % 7) << 2 | fnum >> 8);
  }
  for (int ch = 0; ch < opl::kOplChannels; ch += 2) at(90'111, 0xB0 + ch, 0x04);
  return w;
}

TEST(FastPath, EveryWaveformFeedbackAndConnection) {
  constexpr uint32_t kSamples = 140'000;  // past the tremolo's 13,440-sample cycle, ten times
  // Every pair of waveforms, both connections; the feedback runs through all
  // eight values twice.
  for (int pair = 0; pair < 16; ++pair) {
    for (bool additive : {false, true}) {
      const Voicing v{pair / 4, pair % 4, (pair + 5 * additive) % 8, additive};
      SCOPED_TRACE(testing::Message() << "waves " << v.waveform_mod << "/" << v.waveform_car
                                      << " feedback " << v.feedback << " additive " << additive);
      ExpectIdentical(VoicingScript(v, pair % 2 ? 0xC0 : 0x00), kSamples, 0);
      if (HasFatalFailure()) return;
    }
  }
}

// --- Writes at awkward moments --------------------------------------------------

// A small linear congruential generator: the same script on every run.
struct Lcg {
  uint32_t state;
  uint32_t Next(uint32_t bound) {
    state = state * 1'664'525u + 1'013'904'223u;
    return (state >> 8) % bound;
  }
};

// Writes of every kind to every register the chip decodes, at any sample
// (several at the same one, odd ones, span and chunk edges), with key-ons and
// key-offs inside a block, key-off and key-on between two samples, and wave
// select and the depth bits turned on and off; with `rhythm`, rhythm mode and
// its drums' keys too.
std::vector<Write> RandomScript(uint32_t seed, uint32_t samples, bool rhythm = false) {
  static constexpr uint8_t kGroups[] = {0x20, 0x40, 0x60, 0x80, 0xE0};
  Lcg rng{seed};
  std::vector<Write> w;
  uint32_t t = 0;
  while (t < samples) {
    const uint32_t kind = rng.Next(16);
    const uint8_t value = static_cast<uint8_t>(rng.Next(256));
    const int ch = static_cast<int>(rng.Next(opl::kOplChannels));
    if (kind < 6) {
      const int slot = kSlots[ch] + 3 * static_cast<int>(rng.Next(2));
      w.push_back({t, static_cast<uint8_t>(kGroups[rng.Next(5)] + slot), value});
    } else if (kind < 9) {
      w.push_back({t, static_cast<uint8_t>(0xA0 + ch), value});
      w.push_back({t, static_cast<uint8_t>(0xB0 + ch), value});
    } else if (kind < 11) {
      w.push_back({t, static_cast<uint8_t>(0xB0 + ch), static_cast<uint8_t>(value & ~0x20)});
      w.push_back({t, static_cast<uint8_t>(0xB0 + ch), static_cast<uint8_t>(value | 0x20)});
    } else if (kind < 13) {
      w.push_back({t, static_cast<uint8_t>(0xC0 + ch), value});
    } else if (kind == 13) {
      w.push_back({t, 0x01, static_cast<uint8_t>(value & 0x20)});
    } else if (kind == 14) {
      w.push_back({t, 0xBD, static_cast<uint8_t>(rhythm ? value : value & 0xC0)});
    } else {
      w.push_back({t, 0x08, static_cast<uint8_t>(value & 0x40)});
    }
    // Mostly close together, now and then a long stretch for tails to die.
    const uint32_t gap = rng.Next(8) == 0 ? rng.Next(20'000) : rng.Next(130);
    t += gap;
  }
  return w;
}

TEST(FastPath, RandomWritesAtAnySample) {
  constexpr uint32_t kSamples = 400'000;
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    ExpectIdentical(RandomScript(seed, kSamples), kSamples, seed % 3 ? 0 : 97 + seed);
    if (HasFatalFailure()) return;
  }
}

// Rhythm mode turned on and off among the rest: the drums keyed by their
// bits and by their channels' own, the noise generator carried across
// stretches in which rhythm mode is off.
TEST(FastPath, RhythmModeAtAnySample) {
  constexpr uint32_t kSamples = 400'000;
  for (uint32_t seed = 21; seed <= 28; ++seed) {
    SCOPED_TRACE(seed);
    ExpectIdentical(RandomScript(seed, kSamples, true), kSamples, seed % 3 ? 0 : 61 + seed);
    if (HasFatalFailure()) return;
  }
}

// A channel keyed off and left silent for long enough to reach the quiet
// path, then keyed again, at each of the four carrier waveforms, at a high
// pitch and at one so low that the phase rests on each table entry: there the
// modulator's feedback of negative zeros moves it back across a half-cycle.
// On the way, its waveforms change on every sample for a whole cycle.
TEST(FastPath, QuietChannelsWakeExactly) {
  for (int waveform = 0; waveform < 4; ++waveform) {
    for (uint8_t block_high : {0x32, 0x20}) {
      SCOPED_TRACE(testing::Message() << "waveform " << waveform << " B0h " << int(block_high));
      const auto key_off = static_cast<uint8_t>(block_high & ~0x20);
      std::vector<Write> w = {{0, 0x01, 0x20},
                              {0, 0x20, 0x21},
                              {0, 0x23, 0x62},
                              {0, 0x40, 0x10},
                              {0, 0x43, 0x00},
                              {0, 0x60, 0xF8},
                              {0, 0x63, 0xF6},
                              {0, 0x80, 0x0F},
                              {0, 0x83, 0x0F},
                              {0, 0xE3, static_cast<uint8_t>(waveform)},
                              {0, 0xC0, 0x0A},
                              {0, 0xA0, 0x63},
                              {0, 0xB0, block_high},
                              {4'000, 0xB0, key_off},
                              {50'003, 0xB0, block_high},
                              {52'000, 0xB0, key_off},
                              {52'000, 0xBD, 0xC0},
                              {90'000, 0xC0, 0x0B},
                              {90'001, 0xB0, block_high},
                              {93'000, 0xB0, key_off}};
      for (uint32_t t = 110'000; t < 122'000; ++t) {
        w.push_back({t, 0xE0, static_cast<uint8_t>(t % 2)});
        w.push_back({t, 0xE3, static_cast<uint8_t>(t % 5 ? 2 : waveform)});
      }
      ExpectIdentical(w, 130'000, 0);
    }
  }
}

}  // namespace
