// SPDX-License-Identifier: GPL-2.0-or-later
// What hscplay's renderings hold beyond the song as a whole: channels left
// out of the sound and one WAV per channel, a start anywhere in the song
// (later passes included) that sounds as an uninterrupted play does there,
// standard output, and the WAV at another rate.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "hsc/hsc_length.h"
#include "pc/clock.h"
#include "program_runner.h"
#include "support/file_contents.h"

namespace {

using hscplay_test::RunHscplay;
using hscplay_test::RunResult;

constexpr int64_t kOplRateHz = 49'716;
constexpr size_t kWavHeaderBytes = 44;

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

std::vector<int16_t> Samples(const std::vector<uint8_t>& wav) {
  std::vector<int16_t> s;
  for (size_t at = kWavHeaderBytes; at + 1 < wav.size(); at += 2)
    s.push_back(static_cast<int16_t>(wav[at] | wav[at + 1] << 8));
  return s;
}

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/hscplay_sound_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  // The samples of a rendering of the intro's song with `args`.
  std::vector<int16_t> Render(std::vector<std::string> args) {
    std::remove(Path("out.wav").c_str());
    args.insert(args.end(), {"--wav", "out.wav", INTRO_SONG_PATH});
    const RunResult r = RunHscplay(dir_, args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return Samples(test_support::FileBytes(Path("out.wav")));
  }
  std::string dir_;
};

// The nine solos add up to the whole wherever it does not clip; muting one
// leaves the whole less that channel; the stems are the solos, and a stem
// of a channel left out is silence.
TEST_F(SoundTest, ChannelsMutedAndSoloedAddUpToTheWhole) {
  const std::vector<std::string> part = {"--seconds", "12", "--dac", "off"};
  const std::vector<int16_t> whole = Render(part);
  ASSERT_EQ(whole.size(), static_cast<size_t>(12 * kOplRateHz));
  std::vector<std::string> stems_args = part;
  stems_args.insert(stems_args.end(), {"--stems", "stems", INTRO_SONG_PATH});
  ASSERT_EQ(RunHscplay(dir_, stems_args).exit_code, 0);
  std::vector<std::vector<int16_t>> stems;
  int sounding = 0;
  for (int ch = 1; ch <= 9; ++ch) {
    stems.push_back(
        Samples(test_support::FileBytes(Path("stems/song-ch" + std::to_string(ch) + ".wav"))));
    ASSERT_EQ(stems.back().size(), whole.size()) << "stem " << ch;
    bool sounds = false;
    for (int16_t v : stems.back()) sounds |= v != 0;
    sounding += sounds;
  }
  EXPECT_GE(sounding, 4);
  int64_t unclipped = 0;
  for (size_t i = 0; i < whole.size(); ++i) {
    if (whole[i] == INT16_MAX || whole[i] == INT16_MIN) continue;
    int sum = 0;
    for (const auto& stem : stems) sum += stem[i];
    ASSERT_EQ(sum, whole[i]) << "sample " << i;
    ++unclipped;
  }
  EXPECT_GT(unclipped, 0);
  for (int ch : {1, 3}) {
    const std::string n = std::to_string(ch);
    const std::vector<int16_t> muted = Render({"--seconds", "12", "--mute", n});
    ASSERT_EQ(muted.size(), whole.size());
    for (size_t i = 0; i < whole.size(); ++i)
      ASSERT_EQ(muted[i], whole[i] - stems[ch - 1][i]) << "--mute " << ch << " sample " << i;
    EXPECT_EQ(Render({"--seconds", "12", "--solo", n}), stems[ch - 1]) << "--solo " << ch;
  }
  std::vector<std::string> muted_stems = part;
  muted_stems.insert(muted_stems.end(),
                     {"--mute", "2", "--stems", "muted/", "--force", INTRO_SONG_PATH});
  ASSERT_EQ(RunHscplay(dir_, muted_stems).exit_code, 0);
  EXPECT_EQ(Samples(test_support::FileBytes(Path("muted/song-ch2.wav"))),
            std::vector<int16_t>(whole.size(), 0));
  EXPECT_EQ(Samples(test_support::FileBytes(Path("muted/song-ch1.wav"))), stems[0]);
}

// The register-level outputs are the song's own writes, whatever is muted.
TEST_F(SoundTest, MutingLeavesTheRegisterOutputsAlone) {
  for (const char* name : {"all", "muted"}) {
    std::vector<std::string> args = {"--seconds", "5",
                                     "--vgm",     std::string(name) + ".vgm",
                                     "--opl-log", std::string(name) + ".txt"};
    if (std::string(name) == "muted") args.insert(args.end(), {"--solo", "2-4,7"});
    args.push_back(INTRO_SONG_PATH);
    ASSERT_EQ(RunHscplay(dir_, args).exit_code, 0);
  }
  EXPECT_EQ(test_support::FileBytes(Path("muted.vgm")), test_support::FileBytes(Path("all.vgm")));
  EXPECT_EQ(test_support::FileText(Path("muted.txt")), test_support::FileText(Path("all.txt")));
}

// From --start on, the sound is that of the song played from its start,
// sample for sample, in its first pass, across the return and in the
// second; and from an order entry's first row, that of the tick playing it.
TEST_F(SoundTest, AStartAnywhereSoundsAsTheUninterruptedPlay) {
  const std::vector<int16_t> whole = Render({"--loops", "2"});
  ASSERT_GT(whole.size(), static_cast<size_t>(350 * kOplRateHz));
  for (double t : {0.5, 33.3333, 177.9, 199.07, 350.0}) {
    const std::string text = std::to_string(t);
    const std::vector<int16_t> part = Render({"--loops", "2", "--start", text, "--seconds", "5"});
    const size_t first = static_cast<size_t>(std::llround(t * kOplRateHz));
    ASSERT_EQ(part.size(), static_cast<size_t>(5 * kOplRateHz)) << t;
    EXPECT_TRUE(std::equal(part.begin(), part.end(), whole.begin() + first)) << "--start " << t;
  }
  // Past the song's end the rendering stops with it.
  const std::vector<int16_t> tail = Render({"--start", "178", "--seconds", "5"});
  const std::vector<int16_t> once = Render({});
  EXPECT_EQ(tail.size(), once.size() - 178 * kOplRateHz);

  const std::vector<uint8_t> module = test_support::FileBytes(INTRO_SONG_PATH);
  auto length = std::make_unique<hsc::HscSongLength>();
  ASSERT_TRUE(hsc::HscFindLength(module.data(), module.size(), 100'000, *length));
  const hsc::HscEntryStart& entry = length->starts[5];
  const pc::EmuTime at = pc::TimerTickTime(entry.tick);
  const size_t first = static_cast<size_t>(at / pc::kPsPerSecond * kOplRateHz +
                                           at % pc::kPsPerSecond * kOplRateHz / pc::kPsPerSecond);
  const std::vector<int16_t> from_row =
      Render({"--start", std::to_string(entry.entry) + ":0", "--seconds", "2"});
  ASSERT_EQ(from_row.size(), static_cast<size_t>(2 * kOplRateHz));
  EXPECT_TRUE(std::equal(from_row.begin(), from_row.end(), whole.begin() + first));
}

TEST_F(SoundTest, StartsThatAreNotInTheSongAreRefused) {
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    const char* says;
  } cases[] = {
      {{"--start", "181", "--wav", "x.wav"}, 1, "before --start"},
      {{"--start", "0:70", "--wav", "x.wav"}, 64, "--start"},
      {{"--start", "50:0", "--wav", "x.wav"}, 1, "never plays row 0 of order entry 50"},
      {{"--start", "-1", "--wav", "x.wav"}, 64, "--start"},
      {{"--start", "10", "--vgm", "x.vgm"}, 64, "--start"},
      {{"--loops", "inf", "--wav", "x.wav"}, 64, "--loops inf"},
      {{"--mute", "0", "--wav", "x.wav"}, 64, "--mute"},
      {{"--solo", "1,10", "--wav", "x.wav"}, 64, "--solo"},
      {{"--solo", "4-2", "--wav", "x.wav"}, 64, "--solo"},
      {{"--rate", "22050", "--wav", "x.wav"}, 64, "--rate"},
      {{"--rate", "48000", "--vgm", "x.vgm"}, 64, "--rate"},
      {{"--wav", "-", "--vgm", "-"}, 64, "standard output"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back(INTRO_SONG_PATH);
    SCOPED_TRACE(::testing::PrintToString(args));
    const RunResult r = RunHscplay(dir_, args);
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(test_support::FileBytes(Path("x.wav")).size() > 0);
  }
}

// Each output to standard output is the file the same options write,
// byte for byte; a terminal is refused, and nothing is left behind.
TEST_F(SoundTest, StandardOutputTakesTheSameBytesAsAFile) {
  for (const char* option : {"--wav", "--vgm", "--dro", "--opl-log"}) {
    SCOPED_TRACE(option);
    const RunResult file =
        RunHscplay(dir_, {"--seconds", "3", option, "file.out", INTRO_SONG_PATH});
    ASSERT_EQ(file.exit_code, 0) << file.err;
    const RunResult piped = RunHscplay(dir_, {"--seconds", "3", option, "-", INTRO_SONG_PATH});
    ASSERT_EQ(piped.exit_code, 0) << piped.err;
    const std::vector<uint8_t> bytes = test_support::FileBytes(Path("file.out"));
    EXPECT_EQ(std::vector<uint8_t>(piped.out.begin(), piped.out.end()), bytes);
    EXPECT_GT(bytes.size(), 64u);
    std::remove(Path("file.out").c_str());
  }
  // A reader gone before the end: a failed write, said; the file made on the
  // way is taken away.
  ASSERT_EQ(mkdir(Path("tmp").c_str(), 0700), 0);
  const std::string tmp = Path("tmp");
  const RunResult gone =
      RunHscplay(dir_, {"--seconds", "3", "--wav", "-", INTRO_SONG_PATH}, [&tmp] {
        setenv("TMPDIR", tmp.c_str(), 1);
        int reader[2];
        if (pipe(reader) != 0) _exit(121);
        dup2(reader[1], STDOUT_FILENO);
        close(reader[0]);
      });
  EXPECT_EQ(gone.exit_code, 1);
  EXPECT_NE(gone.err.find("cannot write to standard output"), std::string::npos) << gone.err;
  EXPECT_EQ(rmdir(tmp.c_str()), 0) << "something left in TMPDIR";
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  const RunResult tty = RunHscplay(dir_, {"--seconds", "3", "--wav", "-", INTRO_SONG_PATH},
                                   [slave] { dup2(slave, STDOUT_FILENO); });
  close(slave);
  close(master);
  EXPECT_EQ(tty.exit_code, 64);
  EXPECT_NE(tty.err.find("standard output is a terminal"), std::string::npos) << tty.err;
}

// --list-devices names the devices (SDL's dummy driver has one); --device
// plays through the one named, and a name no device has is one line.
TEST_F(SoundTest, TheSoundDeviceIsChosenByName) {
  const RunResult list = RunHscplay(dir_, {"--list-devices"});
  EXPECT_EQ(list.exit_code, 0) << list.err;
  ASSERT_FALSE(list.out.empty());
  const std::string first = list.out.substr(0, list.out.find('\n'));
  const RunResult named =
      RunHscplay(dir_, {"--device", first, "--seconds", "0.2", INTRO_SONG_PATH});
  EXPECT_EQ(named.exit_code, 0) << named.err;
  const RunResult missing =
      RunHscplay(dir_, {"--device", "no such device", "--seconds", "0.2", INTRO_SONG_PATH});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_NE(missing.err.find("hscplay: no sound (no device 'no such device': "), std::string::npos)
      << missing.err;
}

// The power at `hz` over a Hann-windowed second from `first`.
double PowerAt(const std::vector<int16_t>& s, size_t first, int rate, double hz) {
  const double w = 2 * M_PI * hz / rate;
  const double coefficient = 2 * std::cos(w);
  double a = 0, b = 0;
  for (int i = 0; i < rate; ++i) {
    const double window = 0.5 - 0.5 * std::cos(2 * M_PI * i / rate);
    const double next = s[first + i] * window + coefficient * a - b;
    b = a;
    a = next;
  }
  return (a * a + b * b - coefficient * a * b) / (static_cast<double>(rate) * rate);
}

// At 48,000 and 44,100 Hz the WAV is the chip's sound converted: the rate in
// its header, as many samples as the rates give, and the same spectrum as
// the chip's own rate up to 20 kHz.
TEST_F(SoundTest, ACommonRateHasTheSpectrumOfTheChipsRate) {
  const std::vector<int16_t> chip = Render({"--seconds", "8"});
  for (int rate : {48'000, 44'100}) {
    SCOPED_TRACE(rate);
    const std::vector<int16_t> converted =
        Render({"--seconds", "8", "--rate", std::to_string(rate)});
    const std::vector<uint8_t> bytes = test_support::FileBytes(Path("out.wav"));
    ASSERT_GE(bytes.size(), kWavHeaderBytes);
    EXPECT_EQ(U32(bytes, 24), static_cast<uint32_t>(rate));
    EXPECT_EQ(U32(bytes, 28), static_cast<uint32_t>(2 * rate));
    EXPECT_EQ(converted.size(), static_cast<size_t>(8 * rate));
    double loudest = 0;
    std::vector<std::pair<double, double>> powers;
    for (double hz = 40; hz < 20'000; hz *= 1.05) {
      powers.push_back({PowerAt(chip, 5 * kOplRateHz, kOplRateHz, hz),
                        PowerAt(converted, static_cast<size_t>(5 * rate), rate, hz)});
      loudest = std::max(loudest, powers.back().first);
    }
    int compared = 0;
    for (const auto& [want, got] : powers) {
      if (want < loudest * 1e-5) continue;  // 50 dB down
      EXPECT_NEAR(10 * std::log10(got / want), 0.0, 0.5);
      ++compared;
    }
    EXPECT_GT(compared, 20);
  }
}

}  // namespace
