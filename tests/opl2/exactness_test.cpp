// SPDX-License-Identifier: GPL-2.0-or-later
// The synthesizer against an outside reference, sample for sample: Nuked
// OPL3 1.7.4 as Debian's libadplug ships it (class CNemuopl, called through
// its public interface), driven with the same timed register writes. Every
// sample of its right channel must equal ours; its left channel carries
// channels 0-5 one sample early, an OPL3's own affair.
//
// How the reference is driven: it queues each write and applies the queue
// two samples apart at the fastest, so writes closer than that would drift
// later and later; spaced three samples apart each one takes effect at its
// own sample, and its output shows that sample three samples late. Both
// chips therefore get every script with its writes spaced so, and the
// reference's output is read three samples on.
//
// Register 01h stays at 20h throughout: ours honours the wave-select enable
// as a YM3812 does, where the reference, an OPL3, plays the waveforms
// whatever 01h says.
#include <adplug/nemuopl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "opl2/opl2.h"
#include "song_writes.h"

namespace {

using song_writes::Write;

constexpr uint32_t kWriteSpacing = 3;
constexpr uint32_t kReferenceLag = 3;
constexpr uint8_t kSlots[opl::kOplChannels] = {0x00, 0x01, 0x02, 0x08, 0x09,
                                               0x0A, 0x10, 0x11, 0x12};

std::vector<Write> Spaced(std::vector<Write> writes) {
  for (size_t i = 1; i < writes.size(); ++i) {
    writes[i].sample = std::max(writes[i].sample, writes[i - 1].sample + kWriteSpacing);
  }
  return writes;
}

std::vector<int16_t> RenderOurs(const std::vector<Write>& writes, uint32_t total) {
  opl::Opl2 chip;
  opl::Reset(chip);
  std::vector<int16_t> out(total);
  song_writes::Play(
      writes, out.data(), total, [&](uint8_t r, uint8_t v) { opl::WriteRegister(chip, r, v); },
      [&](int16_t* o, uint32_t n) { opl::Generate(chip, o, n); });
  return out;
}

// The reference's right channel, from the sample its writes take effect at.
std::vector<int16_t> RenderReference(const std::vector<Write>& writes, uint32_t total) {
  CNemuopl chip(opl::kOplRateHz);
  chip.init();
  const uint32_t rendered = total + kReferenceLag;
  std::vector<short> stereo(2 * static_cast<size_t>(rendered));
  uint32_t done = 0;
  auto render_to = [&](uint32_t end) {
    if (end > done)
      chip.update(&stereo[2 * static_cast<size_t>(done)], static_cast<int>(end - done));
    done = std::max(done, end);
  };
  for (const Write& w : writes) {
    render_to(std::min(w.sample, rendered));
    chip.write(w.reg, w.value);
  }
  render_to(rendered);
  std::vector<int16_t> right(total);
  for (uint32_t i = 0; i < total; ++i)
    right[i] = stereo[2 * static_cast<size_t>(i + kReferenceLag) + 1];
  return right;
}

// Renders a script through both; the first differing sample, described, or
// an empty string when every sample is equal.
std::string Difference(const std::vector<Write>& script, uint32_t total) {
  const std::vector<Write> writes = Spaced(script);
  const uint32_t end = std::max(total, writes.empty() ? 0 : writes.back().sample + 1);
  const std::vector<int16_t> ours = RenderOurs(writes, end);
  const std::vector<int16_t> reference = RenderReference(writes, end);
  size_t equal = 0;
  long first = -1;
  for (uint32_t i = 0; i < end; ++i) {
    if (ours[i] == reference[i]) {
      ++equal;
    } else if (first < 0) {
      first = static_cast<long>(i);
    }
  }
  if (first < 0) return "";
  return "first difference at sample " + std::to_string(first) + ": ours " +
         std::to_string(ours[first]) + ", reference " + std::to_string(reference[first]) + "; " +
         std::to_string(100.0 * static_cast<double>(equal) / end) + " % of " + std::to_string(end) +
         " samples equal";
}

// A script under construction: writes at given samples.
struct Script {
  std::vector<Write> writes = {{0, 0x01, 0x20}};
  void At(uint32_t sample, int reg, int value) {
    writes.push_back({sample, static_cast<uint8_t>(reg), static_cast<uint8_t>(value)});
  }
};

// One operator's registers, by register group.
struct Operator {
  int flags;            // 20h: AM, VIB, EG type, KSR, MULT
  int level;            // 40h: KSL, TL
  int attack_decay;     // 60h
  int sustain_release;  // 80h
  int waveform;         // E0h
};

void SetPair(Script& s, uint32_t at, int channel, const Operator& m, const Operator& c,
             int connection) {
  for (int i = 0; i < 2; ++i) {
    const Operator& o = i ? c : m;
    const int slot = kSlots[channel] + 3 * i;
    s.At(at, 0x20 + slot, o.flags);
    s.At(at, 0x40 + slot, o.level);
    s.At(at, 0x60 + slot, o.attack_decay);
    s.At(at, 0x80 + slot, o.sustain_release);
    s.At(at, 0xE0 + slot, o.waveform);
  }
  s.At(at, 0xC0 + channel, connection);
}

void Pitch(Script& s, uint32_t at, int channel, int fnum, int block, bool key) {
  s.At(at, 0xA0 + channel, fnum & 0xFF);
  s.At(at, 0xB0 + channel, (key ? 0x20 : 0) | block << 2 | fnum >> 8);
}

// --- One operator pair ------------------------------------------------------

// Every pair of waveforms through both connections at every feedback, on
// every channel in turn, at a spread of pitches and multipliers; keyed on,
// held and released.
TEST(Exactness, EveryWaveformConnectionAndFeedback) {
  int n = 0;
  for (int waves = 0; waves < 16; ++waves) {
    for (int connection = 0; connection < 2; ++connection) {
      for (int feedback = 0; feedback < 8; ++feedback, ++n) {
        const int channel = n % opl::kOplChannels;
        Script s;
        SetPair(s, 0, channel, {0x20 | (n % 16), 0x08 + n % 24, 0xF2, 0x24, waves / 4},
                {0x21, 0x00, 0xE3, 0x35, waves % 4}, feedback << 1 | connection);
        Pitch(s, 100, channel, 0x100 + 37 * n % 0x300, 1 + n % 7, true);
        Pitch(s, 4'000 + n, channel, 0x100 + 37 * n % 0x300, 1 + n % 7, false);
        SCOPED_TRACE(testing::Message()
                     << "waveforms " << waves / 4 << "/" << waves % 4 << " connection "
                     << connection << " feedback " << feedback);
        EXPECT_EQ(Difference(s.writes, 6'000), "");
      }
    }
  }
}

// Every rate value of the attack, decay and release at every key code (block
// and F-number bit 9, with and without KSR), so every effective rate 4-63 and
// its step pattern; each sustain level once per group.
TEST(Exactness, EveryEnvelopeRateAndKeyScaling) {
  for (int stage = 0; stage < 3; ++stage) {
    for (int rate = 1; rate < 16; ++rate) {
      for (int key_code = 0; key_code < 16; ++key_code) {
        for (int ksr = 0; ksr < 2; ++ksr) {
          const int sl = (rate + key_code) % 16;
          // The stage under test at `rate`, the others quick.
          const int ar = stage == 0 ? rate : 15;
          const int dr = stage == 1 ? rate : 12;
          const int rr = stage == 2 ? rate : 12;
          Script s;
          SetPair(s, 0, 0, {0x20, 0x3F, 0x00, 0x0F, 2},
                  {(stage == 1 ? 0x00 : 0x20) | ksr << 4 | 1, 0x00, ar << 4 | dr, sl << 4 | rr, 0},
                  0);
          const int fnum = 0x155 | (key_code & 1) << 9;
          Pitch(s, 101 + key_code, 0, fnum, key_code >> 1, true);
          if (stage == 2) Pitch(s, 3'000, 0, fnum, key_code >> 1, false);
          SCOPED_TRACE(testing::Message() << "stage " << stage << " rate " << rate << " key code "
                                          << key_code << " KSR " << ksr);
          EXPECT_EQ(Difference(s.writes, 9'000), "");
        }
      }
    }
  }
}

// A key-on during each stage of the last note: early and late in the attack,
// in the decay, in the sustain, in the release and after it, on both sample
// parities; and a key-off and key-on written between two samples.
TEST(Exactness, KeyOnDuringEachStage) {
  const uint32_t delays[] = {3, 40, 41, 300, 301, 2'000, 2'001, 6'000, 6'001};
  for (const uint32_t delay : delays) {
    for (const bool off_first : {false, true}) {
      for (const int attack : {0x8, 0xB, 0xE, 0xF}) {
        Script s;
        SetPair(s, 0, 3, {0x21, 0x1A, attack << 4 | 0x4, 0x47, 1},
                {0x22, 0x00, attack << 4 | 0x5, 0x56, 0}, 0x0A);
        Pitch(s, 100, 3, 0x2A3, 4, true);
        if (off_first) Pitch(s, 100 + delay / 2, 3, 0x2A3, 4, false);
        // Off and on again at once: the writes land three samples apart, so
        // a zero delay still keys between two samples of its own.
        Pitch(s, 100 + delay, 3, 0x2A3, 4, false);
        Pitch(s, 100 + delay, 3, 0x2A3, 4, true);
        SCOPED_TRACE(testing::Message()
                     << "delay " << delay << " released first " << off_first << " AR " << attack);
        EXPECT_EQ(Difference(s.writes, 12'000), "");
      }
    }
  }
}

// MULT 0-15 at pitches where (F-number << block) >> 1 is odd, which MULT 0
// halves by dropping the half bit, and even.
TEST(Exactness, EveryMultiplier) {
  for (int mult = 0; mult < 16; ++mult) {
    for (const int fnum : {0x1A5, 0x1A4, 0x3FF}) {
      for (const int block : {0, 1, 5}) {
        Script s;
        SetPair(s, 0, 1, {0x20 | (15 - mult), 0x12, 0xF0, 0x0F, 0},
                {0x20 | mult, 0x00, 0xF0, 0x0F, 0}, 0x06);
        Pitch(s, 50, 1, fnum, block, true);
        SCOPED_TRACE(testing::Message()
                     << "MULT " << mult << " F-number " << fnum << " block " << block);
        EXPECT_EQ(Difference(s.writes, 8'000), "");
      }
    }
  }
}

// Key scale level at each setting over the blocks and F-numbers, under
// several total levels.
TEST(Exactness, KeyScaleLevelAndTotalLevel) {
  for (int ksl = 0; ksl < 4; ++ksl) {
    for (const int tl : {0x00, 0x15, 0x3F}) {
      for (int block = 0; block < 8; ++block) {
        Script s;
        SetPair(s, 0, 5, {0x21, ksl << 6 | 0x10, 0xF0, 0x0F, 0},
                {0x21, ksl << 6 | tl, 0xF0, 0x0F, 0}, 0x00);
        Pitch(s, 10, 5, 0x3C0 - 0x70 * block, block, true);
        SCOPED_TRACE(testing::Message() << "KSL " << ksl << " TL " << tl << " block " << block);
        EXPECT_EQ(Difference(s.writes, 3'000), "");
      }
    }
  }
}

// Tremolo and vibrato at both depths, through the tremolo's whole cycle of
// 13,440 samples (its falling half included), with the depths changed in the
// middle of a note.
TEST(Exactness, TremoloAndVibratoDepths) {
  for (int depth = 0; depth < 4; ++depth) {
    for (const int lfo : {0x80, 0x40, 0xC0}) {
      Script s;
      s.At(0, 0xBD, depth << 6);
      SetPair(s, 0, 2, {lfo | 0x21, 0x14, 0xF0, 0x0F, 0}, {lfo | 0x21, 0x00, 0xF0, 0x0F, 0}, 0x04);
      Pitch(s, 33, 2, 0x3A1, 5, true);
      s.At(9'001, 0xBD, (3 - depth) << 6);
      s.At(12'345, 0xBD, depth << 6);
      SCOPED_TRACE(testing::Message() << "depths " << depth << " AM/VIB " << (lfo >> 6));
      EXPECT_EQ(Difference(s.writes, 16'000), "");
    }
  }
}

// A small linear congruential generator: the same scripts on every run.
struct Lcg {
  uint32_t state;
  int Next(int bound) {
    state = state * 1'664'525u + 1'013'904'223u;
    return static_cast<int>((state >> 8) % static_cast<uint32_t>(bound));
  }
};

// Writes in the middle of notes, of every register a pair decodes: levels,
// pitches (and with them KSL and the key code for KSR), rates, sustain
// levels above and below the envelope, connection, waveforms, NOTE-SEL, the
// depths; keys going off and on at random on top.
TEST(Exactness, WritesInTheMiddleOfNotes) {
  for (uint32_t seed = 1; seed <= 150; ++seed) {
    Lcg rng{seed};
    const int channel = rng.Next(opl::kOplChannels);
    const int slot = kSlots[channel];
    Script s;
    s.At(0, 0xBD, rng.Next(4) << 6);
    s.At(0, 0x08, rng.Next(2) << 6);
    SetPair(s, 0, channel,
            {rng.Next(256), rng.Next(256), rng.Next(256), rng.Next(256), rng.Next(4)},
            {rng.Next(256), rng.Next(64), rng.Next(256) | 0x80, rng.Next(256), rng.Next(4)},
            rng.Next(16));
    int fnum = rng.Next(1024);
    int block = rng.Next(8);
    uint32_t t = 100;
    Pitch(s, t, channel, fnum, block, true);
    for (int e = 0; e < 12; ++e) {
      t += 1 + static_cast<uint32_t>(rng.Next(900));
      const int op = slot + 3 * rng.Next(2);
      switch (rng.Next(11)) {
        case 0:
          s.At(t, 0x40 + op, rng.Next(256));
          break;
        case 1:
          fnum = rng.Next(1024);
          s.At(t, 0xA0 + channel, fnum & 0xFF);
          break;
        case 2:
          block = rng.Next(8);
          Pitch(s, t, channel, fnum, block, true);
          break;
        case 3:
          s.At(t, 0x60 + op, rng.Next(256));
          break;
        case 4:
          s.At(t, 0x80 + op, rng.Next(256));
          break;
        case 5:
          s.At(t, 0x20 + op, rng.Next(256));
          break;
        case 6:
          s.At(t, 0xE0 + op, rng.Next(4));
          break;
        case 7:
          s.At(t, 0xC0 + channel, rng.Next(16));
          break;
        case 8:
          s.At(t, 0x08, rng.Next(2) << 6);
          break;
        case 9:
          s.At(t, 0xBD, rng.Next(4) << 6);
          break;
        default:
          Pitch(s, t, channel, fnum, block, rng.Next(2));
          break;
      }
    }
    SCOPED_TRACE(seed);
    EXPECT_EQ(Difference(s.writes, t + 4'000), "");
  }
}

// --- Rhythm mode --------------------------------------------------------------

// The five drums alone and together, keyed by their BDh bits and by their
// channels' own key bits, rhythm mode turned off and on under them, at
// several pitches and waveforms: the bass drum's doubled pair, the hi-hat,
// snare and cymbal made from two phase generators and the noise, the tom-tom.
TEST(Exactness, RhythmInstruments) {
  const int drum_sets[] = {0x10, 0x08, 0x04, 0x02, 0x01, 0x1F, 0x0B, 0x14};
  for (uint32_t seed = 1; seed <= 48; ++seed) {
    Lcg rng{seed};
    const int drums = drum_sets[seed % 8];
    Script s;
    const int depth = rng.Next(4) << 6;
    for (int channel = 6; channel < 9; ++channel) {
      SetPair(s, 0, channel,
              {rng.Next(256), rng.Next(64), rng.Next(256) | 0x80, rng.Next(256), rng.Next(4)},
              {rng.Next(256), rng.Next(64), rng.Next(256) | 0x80, rng.Next(256), rng.Next(4)},
              rng.Next(16));
      Pitch(s, 0, channel, rng.Next(1024), rng.Next(8), false);
    }
    uint32_t t = 100 + static_cast<uint32_t>(rng.Next(100));
    s.At(t, 0xBD, depth | 0x20);
    for (int e = 0; e < 10; ++e) {
      t += 1 + static_cast<uint32_t>(rng.Next(1'500));
      switch (rng.Next(seed > 24 ? 4 : 1)) {
        case 0:
          s.At(t, 0xBD, depth | 0x20 | (rng.Next(32) & drums));
          break;
        case 1:
          Pitch(s, t, 6 + rng.Next(3), rng.Next(1024), rng.Next(8), rng.Next(2));
          break;
        case 2:
          s.At(t, 0xBD, depth | rng.Next(2) << 5 | (rng.Next(32) & drums));
          break;
        default:
          s.At(t, 0xE0 + kSlots[6 + rng.Next(3)] + 3 * rng.Next(2), rng.Next(4));
          break;
      }
    }
    SCOPED_TRACE(testing::Message() << "seed " << seed << " drums " << drums);
    EXPECT_EQ(Difference(s.writes, t + 4'000), "");
  }
}

// --- Whole songs ----------------------------------------------------------------

TEST(Exactness, TheIntrosSong) {
  constexpr double kSeconds = 190.0;  // the song runs about 180 s, then starts over
  EXPECT_EQ(Difference(song_writes::IntroSong(kSeconds), song_writes::SamplesOf(kSeconds)), "");
}

// HSC modules made up from a seed: instruments of random bytes (every
// waveform, feedback and envelope), notes on every channel with the
// tracker's effects among them.
std::vector<uint8_t> GeneratedModule(uint32_t seed) {
  constexpr int kPatterns = 4;
  Lcg rng{seed};
  std::vector<uint8_t> module(hsc::kPatternsOffset + kPatterns * hsc::kPatternBytes, 0);
  for (size_t i = 0; i < hsc::kOrderListOffset; ++i)
    module[i] = static_cast<uint8_t>(rng.Next(256));
  for (size_t i = hsc::kOrderListOffset; i < hsc::kPatternsOffset; ++i) module[i] = 0xFF;
  for (int p = 0; p < kPatterns; ++p) module[hsc::kOrderListOffset + p] = static_cast<uint8_t>(p);
  for (size_t i = hsc::kPatternsOffset; i + 1 < module.size(); i += 2) {
    const int what = rng.Next(16);
    if (what < 3) {
      module[i] = static_cast<uint8_t>(1 + rng.Next(96));  // a note
    } else if (what == 3) {
      module[i] = 0x7F;  // key off
    } else if (what == 4) {
      module[i] = 0x80;  // change the instrument: the effect byte names it
      module[i + 1] = static_cast<uint8_t>(rng.Next(16));
      continue;
    }
    if (rng.Next(6) == 0) module[i + 1] = static_cast<uint8_t>(rng.Next(256));
  }
  return module;
}

TEST(Exactness, GeneratedModules) {
  constexpr double kSeconds = 40.0;
  for (uint32_t seed : {7u, 1'993u, 31'337u}) {
    const std::vector<uint8_t> module = GeneratedModule(seed);
    SCOPED_TRACE(seed);
    EXPECT_EQ(Difference(song_writes::ModuleSong(module.data(), module.size(), kSeconds),
                         song_writes::SamplesOf(kSeconds)),
              "");
  }
}

}  // namespace
