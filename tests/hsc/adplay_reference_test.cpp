// SPDX-License-Identifier: GPL-2.0-or-later
// Our kit against an outside reference: Debian's adplay renders the same small
// module (kept to what both replay routines agree on) through its trusted
// emulator; the per-tick loudness and pitch of the two recordings must agree.
// Skipped when adplay is not installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/capture/capture.h"
#include "hsc_module_builder.h"
#include "music/music.h"
#include "opl2/opl2.h"
#include "pc/adlib.h"
#include "pc/clock.h"
#include "pc/host_hooks.h"
#include "pc/machine.h"
#include "support/temp_dir.h"

namespace {

using hsc_test::ModuleBuilder;
using hsc_test::Note;

constexpr double kSeconds = 6.0;
constexpr size_t kTickSamples = 2731;  // 49,716 Hz / 18.2065 Hz
constexpr size_t kPitchSpanTicks = 4;
constexpr int kSteadyCrossingsSpread = 2;  // per-tick crossings within a steady span

// Near-sine voices (silent modulator, sustained until key-off, fast release),
// no KSR, no fine-tune:
// the common ground of both replay routines. One voice at a time, so that
// zero crossings measure its pitch: notes, key-offs, an instrument change,
// speed changes, a pattern break and the loop.
std::vector<uint8_t> ReferenceSong() {
  ModuleBuilder m(2);
  const std::initializer_list<uint8_t> soft = {0x21, 0x21, 0x08, 0x3F, 0xF3, 0xF3,
                                               0x3F, 0x3F, 0x00, 0x00, 0x00, 0x00};
  const std::initializer_list<uint8_t> plucked = {0x02, 0x01, 0x00, 0x3F, 0xF5, 0xF5,
                                                  0x7F, 0x7F, 0x00, 0x00, 0x00, 0x00};
  for (int c = 0; c < 9; ++c) m.Instrument(c, soft);
  m.Instrument(20, plucked);
  m.Orders({0, 1, 0xFF});
  for (int row = 0; row <= 28; row += 4) m.Cell(0, row, 0, Note(3 + row / 16, row / 4 + 1), 0);
  m.Cell(0, 16, 1, 0, 0xF2).Cell(0, 30, 0, 0x7F, 0);
  m.Cell(0, 32, 2, 0x80, 20).Cell(0, 33, 2, Note(4, 4), 0).Cell(0, 40, 2, 0x7F, 0xF1);
  m.Cell(0, 42, 1, Note(2, 7), 0).Cell(0, 50, 1, 0x7F, 0);
  m.Cell(0, 52, 0, Note(5, 0), 0x01);
  m.Cell(1, 0, 0, 0x7F, 0).Cell(1, 0, 3, Note(4, 7), 0).Cell(1, 12, 3, 0x7F, 0x01);
  return m.bytes;
}

std::vector<int16_t> WavSamples(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  for (size_t at = 12; at + 8 <= b.size();) {
    uint32_t size = b[at + 4] | b[at + 5] << 8 | b[at + 6] << 16 | uint32_t(b[at + 7]) << 24;
    if (std::string(b.begin() + at, b.begin() + at + 4) == "data") {
      std::vector<int16_t> s;
      for (size_t i = at + 8; i + 1 < b.size() && i + 1 < at + 8 + size; i += 2)
        s.push_back(static_cast<int16_t>(b[i] | b[i + 1] << 8));
      return s;
    }
    at += 8 + size;
  }
  return {};
}

struct TickFeatures {
  std::vector<double> rms;
  std::vector<int> zero_crossings;
};

TickFeatures Features(const std::vector<int16_t>& s) {
  TickFeatures f;
  for (size_t at = 0; at + kTickSamples <= s.size(); at += kTickSamples) {
    double sum = 0;
    int crossings = 0;
    for (size_t i = at; i < at + kTickSamples; ++i) {
      sum += double(s[i]) * s[i];
      if (i > at && (s[i - 1] < 0) != (s[i] < 0)) ++crossings;
    }
    f.rms.push_back(std::sqrt(sum / kTickSamples));
    f.zero_crossings.push_back(crossings);
  }
  return f;
}

double Correlation(const std::vector<double>& a, const std::vector<double>& b, int lag,
                   size_t count) {
  double ma = 0, mb = 0;
  for (size_t i = 0; i < count; ++i) ma += a[i + lag], mb += b[i];
  ma /= count, mb /= count;
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < count; ++i) {
    double x = a[i + lag] - ma, y = b[i] - mb;
    ab += x * y, aa += x * x, bb += y * y;
  }
  return ab / std::sqrt(aa * bb);
}

// Loudness per tick must follow the same curve at the same level, and the
// pitch over steady spans of kPitchSpanTicks must match within 4 % (one
// semitone is 6 %). `mine` may lag `ref` by up to max_lag ticks. Spans where
// a note starts are left out: adplay starts notes up to a few milliseconds
// off our times (it plays VGM and DRO on its own refresh grid), and the
// crossings in those spans differ by more than the tolerance.
void ExpectSameMusic(const TickFeatures& mine, const TickFeatures& ref, int max_lag) {
  ASSERT_GT(std::min(mine.rms.size(), ref.rms.size()), 64u + max_lag);
  size_t count = std::min(mine.rms.size() - max_lag, ref.rms.size());
  int best_lag = 0;
  double best = -2;
  for (int lag = 0; lag <= max_lag; ++lag) {
    double c = Correlation(mine.rms, ref.rms, lag, count);
    if (c > best) best = c, best_lag = lag;
  }
  EXPECT_GT(best, 0.9) << "loudness envelopes differ";
  double level_mine = 0, level_ref = 0;
  for (size_t i = 0; i < count; ++i) level_mine += mine.rms[i + best_lag], level_ref += ref.rms[i];
  EXPECT_NEAR(level_mine / level_ref, 1.0, 0.3);
  int pitch_mismatches = 0, voiced = 0;
  for (size_t i = 0; i + kPitchSpanTicks <= count; i += kPitchSpanTicks) {
    int crossings_mine = 0, crossings_ref = 0;
    int fewest = ref.zero_crossings[i], most = fewest;
    bool quiet = false;
    for (size_t k = i; k < i + kPitchSpanTicks; ++k) {
      crossings_mine += mine.zero_crossings[k + best_lag];
      crossings_ref += ref.zero_crossings[k];
      fewest = std::min(fewest, ref.zero_crossings[k]);
      most = std::max(most, ref.zero_crossings[k]);
      quiet = quiet || ref.rms[k] < 200 || mine.rms[k + best_lag] < 200;
    }
    if (quiet || most - fewest > kSteadyCrossingsSpread) continue;
    ++voiced;
    double ratio = double(crossings_mine) / crossings_ref;
    if (std::abs(ratio - 1.0) > 0.04) ++pitch_mismatches;
  }
  EXPECT_GE(voiced, 8);
  EXPECT_EQ(pitch_mismatches, 0) << "of " << voiced << " voiced spans";
}

class AdplayReference : public testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v adplay >/dev/null 2>&1") != 0) GTEST_SKIP() << "adplay missing";
    dir = test_support::MakeTempDir("hsc_adplay_");
    ASSERT_FALSE(dir.empty());
    song = ReferenceSong();
    std::ofstream out(Path("ref.hsc"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(song.data()), std::streamsize(song.size()));
  }
  void TearDown() override {
    for (const char* name : {"ref.hsc", "ours.wav", "ours.vgm", "ours.dro", "adplay.wav"})
      std::remove(Path(name).c_str());
    if (!dir.empty()) rmdir(dir.c_str());
  }
  std::string Path(const char* name) const { return dir + "/" + name; }

  // adplay renders `input` once, mono 16-bit at the chip's rate.
  TickFeatures Adplay(const std::string& input) {
    std::string wav = Path("adplay.wav");
    std::remove(wav.c_str());
    std::string command = "adplay -O disk -d '" + wav + "' --once --mono --16bit -f " +
                          std::to_string(opl::kOplRateHz) + " '" + input + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return Features(WavSamples(wav));
  }
  // Our kit plays the song for kSeconds with the given captures.
  TickFeatures Ours(const host::CaptureOptions& options) {
    pc::ResetMachine();
    pc::DetachHost();
    music::MusicInit();
    EXPECT_TRUE(host::StartCapture(options));
    music::MusicPlay(song.data(), song.size());
    pc::AdvanceTo(static_cast<pc::EmuTime>(kSeconds * pc::kPsPerSecond));
    music::MusicStop();
    host::FinishCapture();
    pc::DetachHost();
    return Features(WavSamples(options.wav_path));
  }

  std::string dir;
  std::vector<uint8_t> song;
};

// adplay plays the first row at once, we at the first timer tick.
TEST_F(AdplayReference, ModuleSoundsTheSameLoudnessAndPitchPerTick) {
  TickFeatures mine = Ours({Path("ours.wav"), "", "", ""});
  ExpectSameMusic(mine, Adplay(Path("ref.hsc")), 3);
}

// An outside reader of our VGM and DRO files hears what our WAV holds.
TEST_F(AdplayReference, ItPlaysOurVgmAndDroAsOurWavSounds) {
  TickFeatures mine = Ours({Path("ours.wav"), "", Path("ours.vgm"), Path("ours.dro")});
  {
    SCOPED_TRACE("VGM");
    ExpectSameMusic(mine, Adplay(Path("ours.vgm")), 1);
  }
  {
    SCOPED_TRACE("DRO");
    ExpectSameMusic(mine, Adplay(Path("ours.dro")), 1);
  }
}

}  // namespace
