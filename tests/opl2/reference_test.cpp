// SPDX-License-Identifier: GPL-2.0-or-later
// The synthesizer against an outside reference: Debian's adplay renders a
// small HSC module with its Nuked OPL3 emulator, and we render the register
// writes its HSC player makes for that module. Each note is compared for
// envelope and timbre, and slow decays and releases down to the noise floor.
// Skipped when adplay is not installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "hsc/hsc_format.h"
#include "opl2/opl2.h"
#include "signal_measures.h"

namespace {

constexpr double kTickHz = 18.2;  // the tick rate adplay's HSC player asks for
constexpr int kChannels = 9;
constexpr int kSlotOffset[kChannels] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};
constexpr int kNoteFnum[12] = {363, 385, 408, 432, 458, 485, 514, 544, 577, 611, 647, 686};
constexpr int kHscInstrumentBytes = static_cast<int>(hsc::kInstrumentBytes);
constexpr int kHscOrderOffset = static_cast<int>(hsc::kOrderListOffset);
constexpr int kHscPatternOffset = static_cast<int>(hsc::kPatternsOffset);
constexpr int kHscPatternBytes = static_cast<int>(hsc::kPatternBytes);
constexpr int kSpeedTicks = 4;  // effect F3h
constexpr uint8_t kInstrumentSetNote = 0x80;
constexpr uint8_t kKeyOffNote = 0x7F;

using Instrument = std::array<uint8_t, kHscInstrumentBytes>;
// One note per channel, channel after channel: channel c plays instrument c
// (carrier first in each pair, as HSC stores them) from row rows_per_note x c
// and keys off rows_held rows later. On the note's last row the channel
// changes to kHush, so that it is quiet for the notes after it.
struct Song {
  std::array<Instrument, kChannels> instruments;
  std::array<uint8_t, kChannels> notes;  // 1 + 12 x block + semitone
  int rows_per_note;
  int rows_held;
};

// A released operator on a negative half-wave still gives -1. Two abs-sine
// operators, never negative, keep a finished channel at 0 rather than leave
// it humming at one unit in time with the next note.
constexpr int kHushRecord = kChannels;
constexpr Instrument kHush = {0, 0, 0x3F, 0x3F, 0, 0, 0x0F, 0x0F, 0, 2, 2, 0};

// Timbres: sine through FM, feedback, the three other waveforms, KSL, tremolo
// and vibrato, a percussive envelope with KSR, an additive pair.
constexpr Song kTimbreSong = {
    {
        Instrument{0x01, 0x01, 0x00, 0x10, 0xF2, 0xF2, 0x28, 0x28, 0x00, 0, 0, 0},
        Instrument{0x21, 0x21, 0x00, 0x20, 0xF2, 0xF2, 0x28, 0x28, 0x0E, 0, 0, 0},
        Instrument{0x21, 0x01, 0x00, 0x3F, 0xF2, 0xF0, 0x28, 0x0F, 0x00, 1, 0, 0},
        Instrument{0x21, 0x01, 0x00, 0x3F, 0x82, 0xF0, 0x28, 0x0F, 0x00, 2, 0, 0},
        Instrument{0x21, 0x03, 0x00, 0x1A, 0xF2, 0xF4, 0x28, 0x28, 0x02, 3, 1, 0},
        Instrument{0x21, 0x01, 0x80, 0x3F, 0xF2, 0xF0, 0x28, 0x0F, 0x00, 0, 0, 0},
        Instrument{0xE1, 0x41, 0x00, 0x1C, 0x64, 0xF0, 0x28, 0x0F, 0x00, 0, 0, 0},
        Instrument{0x11, 0x12, 0x00, 0x18, 0xF8, 0xF6, 0x38, 0x38, 0x00, 0, 0, 0},
        Instrument{0x21, 0x22, 0x00, 0x08, 0xC3, 0xD4, 0x28, 0x28, 0x07, 0, 1, 0},
    },
    {58, 58, 46, 58, 34, 82, 58, 75, 41},
    8,
    5,
};

// Long tails: a lone sine carrier (the modulator has attack rate 0) decaying
// and releasing at low rates, followed down to -70 dBFS.
constexpr Song kTailSong = {
    {
        // Percussive, DR 3 to SL 3 (9 dB), then RR 15.
        Instrument{0x01, 0x01, 0x00, 0x3F, 0xF3, 0x00, 0x3F, 0x0F, 0x00, 0, 0, 0},
        // Percussive, RR 3 after the sustain point.
        Instrument{0x01, 0x01, 0x00, 0x3F, 0xF3, 0x00, 0x33, 0x0F, 0x00, 0, 0, 0},
        // Percussive with KSR, RR 5.
        Instrument{0x11, 0x01, 0x00, 0x3F, 0xF3, 0x00, 0x35, 0x0F, 0x00, 0, 0, 0},
        // Percussive, DR 1: the key goes off before the sustain point.
        Instrument{0x01, 0x01, 0x00, 0x3F, 0xF1, 0x00, 0x35, 0x0F, 0x00, 0, 0, 0},
        // Sustained at SL 3, RR 4 after key-off.
        Instrument{0x21, 0x01, 0x00, 0x3F, 0xF3, 0x00, 0x34, 0x0F, 0x00, 0, 0, 0},
        // SL 15 (93 dB): DR 4 until key-off, then RR 5.
        Instrument{0x21, 0x01, 0x00, 0x3F, 0xF4, 0x00, 0xF5, 0x0F, 0x00, 0, 0, 0},
        // Additive: the silent modulator adds its own negative zero.
        Instrument{0x01, 0x01, 0x00, 0x3F, 0xF3, 0x00, 0x34, 0x0F, 0x01, 0, 0, 0},
        // Half-sine, percussive, RR 4.
        Instrument{0x01, 0x01, 0x00, 0x3F, 0xF3, 0x00, 0x34, 0x0F, 0x00, 1, 0, 0},
        // Low block, percussive, RR 3.
        Instrument{0x01, 0x01, 0x00, 0x3F, 0xF3, 0x00, 0x33, 0x0F, 0x00, 0, 0, 0},
    },
    {58, 58, 70, 58, 58, 58, 46, 58, 22},
    22,
    5,
};

struct Write {
  size_t sample;
  uint8_t reg;
  uint8_t value;
};

// The level byte reaches the chip with bit 7 flipped when bit 6 is set.
uint8_t LevelAsWritten(uint8_t stored) {
  return (stored & 0x40) ? stored ^ 0x80 : stored;
}

std::vector<uint8_t> BuildModule(const Song& song) {
  const int rows = song.rows_per_note * kChannels;
  const int patterns = (rows + 63) / 64;
  std::vector<uint8_t> module(kHscPatternOffset + patterns * kHscPatternBytes, 0);
  for (int c = 0; c < kChannels; ++c) {
    std::memcpy(&module[c * kHscInstrumentBytes], song.instruments[c].data(), kHscInstrumentBytes);
  }
  std::memcpy(&module[kHushRecord * kHscInstrumentBytes], kHush.data(), kHscInstrumentBytes);
  std::memset(&module[kHscOrderOffset], 0xFF, kHscPatternOffset - kHscOrderOffset);
  for (int p = 0; p < patterns; ++p) module[kHscOrderOffset + p] = static_cast<uint8_t>(p);
  auto cell = [&](int row, int channel) {
    return &module[kHscPatternOffset + kHscPatternBytes * (row / 64) + 18 * (row % 64) +
                   2 * channel];
  };
  cell(0, 0)[1] = 0xF0 | (kSpeedTicks - 1);
  for (int c = 0; c < kChannels; ++c) {
    cell(song.rows_per_note * c, c)[0] = song.notes[c];
    cell(song.rows_per_note * c + song.rows_held, c)[0] = kKeyOffNote;
    uint8_t* hush = cell(song.rows_per_note * (c + 1) - 1, c);
    hush[0] = kInstrumentSetNote;
    hush[1] = kHushRecord;
  }
  return module;
}

size_t TickSample(int tick) {
  return static_cast<size_t>(std::lround(tick * opl::kOplRateHz / kTickHz));
}
size_t NoteStartSample(const Song& song, int c) {
  return TickSample(song.rows_per_note * kSpeedTicks * c);
}

// How adplay's HSC player sets up an instrument on channel c (key off first).
void ProgramChannel(std::vector<Write>& writes, size_t sample, int c, const Instrument& in) {
  const uint8_t s = static_cast<uint8_t>(kSlotOffset[c]);
  for (auto [reg, value] :
       std::initializer_list<std::pair<int, uint8_t>>{{0xB0 + c, 0},
                                                      {0xC0 + c, in[8]},
                                                      {0x23 + s, in[0]},
                                                      {0x20 + s, in[1]},
                                                      {0x63 + s, in[4]},
                                                      {0x60 + s, in[5]},
                                                      {0x83 + s, in[6]},
                                                      {0x80 + s, in[7]},
                                                      {0xE3 + s, in[9]},
                                                      {0xE0 + s, in[10]},
                                                      {0x43 + s, LevelAsWritten(in[2])},
                                                      {0x40 + s, LevelAsWritten(in[3])}}) {
    writes.push_back({sample, static_cast<uint8_t>(reg), value});
  }
}

// What adplay's HSC player writes for the song's module.
std::vector<Write> PlayerWrites(const Song& song) {
  std::vector<Write> writes = {{0, 0x01, 0x20}, {0, 0x08, 0x80}, {0, 0xBD, 0x00}};
  for (int c = 0; c < kChannels; ++c) ProgramChannel(writes, 0, c, song.instruments[c]);
  for (int c = 0; c < kChannels; ++c) {
    const int n = song.notes[c] - 1;
    const int fnum = kNoteFnum[n % 12];
    const uint8_t high = static_cast<uint8_t>(0x20 | ((n / 12) << 2) | (fnum >> 8));
    const size_t on = NoteStartSample(song, c);
    writes.push_back({on, static_cast<uint8_t>(0xB0 + c), 0});
    writes.push_back({on, static_cast<uint8_t>(0xA0 + c), static_cast<uint8_t>(fnum & 0xFF)});
    writes.push_back({on, static_cast<uint8_t>(0xB0 + c), high});
    const size_t off = TickSample((song.rows_per_note * c + song.rows_held) * kSpeedTicks);
    writes.push_back({off, static_cast<uint8_t>(0xB0 + c), static_cast<uint8_t>(high & ~0x20)});
    ProgramChannel(writes, TickSample((song.rows_per_note * (c + 1) - 1) * kSpeedTicks), c, kHush);
  }
  return writes;
}

std::vector<int16_t> RenderOurs(const Song& song, size_t count) {
  std::vector<Write> writes = PlayerWrites(song);
  opl::Opl2 chip;
  opl::Reset(chip);
  std::vector<int16_t> out(count);
  size_t next = 0;
  for (size_t i = 0; i < count; ++i) {
    while (next < writes.size() && writes[next].sample <= i) {
      opl::WriteRegister(chip, writes[next].reg, writes[next].value);
      ++next;
    }
    opl::Generate(chip, &out[i], 1);
  }
  return out;
}

// Renders the module with adplay; the left channel of its stereo output, or
// empty when adplay cannot be run.
std::vector<int16_t> RenderReference(const std::vector<uint8_t>& module) {
  // Named after the process: other test runs may share the temporary folder.
  const std::string base = testing::TempDir() + "opl2_reference_" + std::to_string(getpid());
  const std::string hsc = base + ".hsc";
  const std::string wav = base + ".wav";
  FILE* f = std::fopen(hsc.c_str(), "wb");
  if (!f) return {};
  std::fwrite(module.data(), 1, module.size(), f);
  std::fclose(f);
  const std::string command = "adplay -e nuked -O disk -d '" + wav + "' -f " +
                              std::to_string(opl::kOplRateHz) + " --stereo --16bit -o -q '" + hsc +
                              "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return {};
  f = std::fopen(wav.c_str(), "rb");
  if (!f) return {};
  std::vector<uint8_t> bytes;
  uint8_t buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0)
    bytes.insert(bytes.end(), buffer, buffer + got);
  std::fclose(f);
  std::remove(hsc.c_str());
  std::remove(wav.c_str());
  // Find the data chunk; samples are interleaved left, right.
  for (size_t i = 12; i + 8 <= bytes.size(); ++i) {
    if (std::memcmp(&bytes[i], "data", 4) == 0) {
      std::vector<int16_t> left;
      for (size_t j = i + 8; j + 4 <= bytes.size(); j += 4) {
        left.push_back(static_cast<int16_t>(bytes[j] | (bytes[j + 1] << 8)));
      }
      return left;
    }
  }
  return {};
}

// The reference delays each write a little (the first note waits behind all
// the set-up writes); find the lag that lines up a note. The match starts
// soon after key-on, so that short percussive notes still sound in it, and is
// scaled by the reference's energy, so that a rising or falling envelope does
// not pull it a few cycles towards the louder side.
size_t BestLag(const std::vector<int16_t>& ref, const std::vector<int16_t>& ours,
               size_t note_start) {
  constexpr size_t kSpan = 8192;
  const size_t start = note_start + 256;
  constexpr size_t kMaxLag = 600;
  size_t best_lag = 0;
  double best = -1e300;
  for (size_t lag = 0; lag <= kMaxLag; ++lag) {
    double sum = 0.0;
    double energy = 1.0;
    for (size_t i = 0; i < kSpan; ++i) {
      const double r = ref[start + lag + i];
      sum += r * ours[start + i];
      energy += r * r;
    }
    const double score = sum / std::sqrt(energy);
    if (score > best) best = score, best_lag = lag;
  }
  return best_lag;
}

TEST(Reference, EveryNoteMatchesAdplaysNukedEmulator) {
  const Song& song = kTimbreSong;
  const std::vector<int16_t> ref = RenderReference(BuildModule(song));
  if (ref.empty()) GTEST_SKIP() << "adplay with the nuked emulator is not available";
  const size_t length = NoteStartSample(song, kChannels);
  ASSERT_GT(ref.size(), length);
  const std::vector<int16_t> ours = RenderOurs(song, length);
  constexpr size_t kBlock = 1024;
  constexpr int kBlocks = 40;  // held part and release, 0.8 s
  for (int c = 0; c < kChannels; ++c) {
    const size_t start = NoteStartSample(song, c);
    const size_t lag = BestLag(ref, ours, start);
    for (int b = 0; b < kBlocks; ++b) {
      const size_t at = start + b * kBlock;
      const double want = measure::RmsDb(ref, at + lag, at + lag + kBlock);
      const double got = measure::RmsDb(ours, at, at + kBlock);
      if (want < 30.0) continue;  // below -60 dBFS
      // Where a slow attack starts its first steps depends on the phase of the
      // chip's envelope counter at key-on, which the two renders do not share.
      const double tolerance_db = b < 2 ? 2.5 : 1.0;
      EXPECT_NEAR(got, want, tolerance_db) << "channel " << c << " block " << b;
    }
    // Timbre: the first eight harmonics, those within 40 dB of the loudest
    // and above 20 dB (an amplitude of 10).
    const int n = song.notes[c] - 1;
    const double f0 = kNoteFnum[n % 12] * opl::kOplRateHz / std::pow(2.0, 20 - n / 12);
    const size_t from = start + 2048;
    const size_t to = from + 8192;
    std::array<double, 8> want{};
    std::array<double, 8> got{};
    double loudest = -1e9;
    for (int h = 0; h < 8; ++h) {
      want[h] = measure::ToneDb(ref, from + lag, to + lag, f0 * (h + 1), opl::kOplRateHz);
      got[h] = measure::ToneDb(ours, from, to, f0 * (h + 1), opl::kOplRateHz);
      loudest = std::max(loudest, want[h]);
    }
    for (int h = 0; h < 8; ++h) {
      if (want[h] < loudest - 40.0 || want[h] < 20.0) continue;
      EXPECT_NEAR(got[h], want[h], 1.5) << "channel " << c << " harmonic " << h + 1;
    }
  }
}

// Quiet ends: every 1024-sample block of each note down to -70 dBFS. Near
// the noise floor a step of one unit is a good part of the signal, so any
// rounding of the chip's output shows here first. Blocks on a fast edge
// (the decay meeting the sustain level, a release at RR 15) are left out:
// when that edge comes depends, by up to one decay step, on the phase of the
// envelope counter at key-on, which the two renders do not share.
TEST(Reference, QuietTailsMatchAdplaysNukedEmulator) {
  const Song& song = kTailSong;
  const std::vector<int16_t> ref = RenderReference(BuildModule(song));
  if (ref.empty()) GTEST_SKIP() << "adplay with the nuked emulator is not available";
  const size_t length = NoteStartSample(song, kChannels);
  ASSERT_GT(ref.size(), length + 1024);
  const std::vector<int16_t> ours = RenderOurs(song, length);
  constexpr size_t kBlock = 1024;
  constexpr double kFloorDb = 20.0;     // -70 dBFS
  constexpr double kEdgeDb = 3.0;       // a change between neighbours that marks an edge
  constexpr double kToleranceDb = 0.3;  // one envelope step is 0.19 dB
  for (int c = 0; c < kChannels; ++c) {
    const size_t start = NoteStartSample(song, c);
    const size_t lag = BestLag(ref, ours, start);
    const size_t blocks = (NoteStartSample(song, c + 1) - start) / kBlock - 1;
    auto want_at = [&](size_t b) {
      return measure::RmsDb(ref, start + lag + b * kBlock, start + lag + (b + 1) * kBlock);
    };
    for (size_t b = 1; b + 1 < blocks; ++b) {
      const double want = want_at(b);
      if (want < kFloorDb) continue;
      if (std::abs(want_at(b - 1) - want) > kEdgeDb || std::abs(want_at(b + 1) - want) > kEdgeDb)
        continue;
      const double got = measure::RmsDb(ours, start + b * kBlock, start + (b + 1) * kBlock);
      EXPECT_NEAR(got, want, kToleranceDb) << "channel " << c << " block " << b;
    }
  }
}

}  // namespace
