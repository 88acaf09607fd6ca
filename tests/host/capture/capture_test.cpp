// SPDX-License-Identifier: GPL-2.0-or-later
// The capture files: each one, read back, holds exactly the writes the card
// received, at their emulated times, behind a well-formed header.
#include "host/capture/capture.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "host/capture/dro_writer.h"
#include "host/capture/wav_writer.h"
#include "host/output/program_name.h"
#include "hsc_module_builder.h"
#include "music/music.h"
#include "opl2/opl2.h"
#include "pc/adlib.h"
#include "pc/clock.h"
#include "pc/host_hooks.h"
#include "pc/machine.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"

namespace {

using hsc_test::ModuleBuilder;
using hsc_test::Note;

struct TimedWrite {
  pc::EmuTime time;
  uint8_t reg;
  uint8_t value;
};
struct RegWrite {
  uint8_t reg;
  uint8_t value;
  bool operator==(const RegWrite&) const = default;
};
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8;
}
int64_t UnitsAt(pc::EmuTime t, int64_t rate) {
  return static_cast<int64_t>(static_cast<__int128>(t) * rate / pc::kPsPerSecond);
}

// Rows at ticks 1, 3, 5, 7; the break on row 3 ends the song, which starts
// over with the row at tick 9.
constexpr int kLoopTick = 9;
std::vector<uint8_t> LoopingSong() {
  ModuleBuilder m;
  m.Cell(0, 0, 0, Note(4, 0), 0).Cell(0, 1, 1, Note(3, 5), 0xA4).Cell(0, 2, 0, 0x7F, 0);
  m.Cell(0, 3, 4, Note(5, 2), 0x01);
  return m.bytes;
}

int g_failures_told = 0;
void CountFailure() {
  ++g_failures_told;
}

class Capture : public testing::Test {
 protected:
  void SetUp() override {
    host::SetProgramName("capture");  // the name every message starts with
    dir = test_support::MakeTempDir("hsc_capture_");
    ASSERT_FALSE(dir.empty());
    options = {dir + "/out.wav", dir + "/out.txt", dir + "/out.vgm", dir + "/out.dro"};
    pc::ResetMachine();
    pc::DetachHost();
    ASSERT_TRUE(pc::AddOplListener(Record, this));
    music::MusicInit();
  }
  void TearDown() override {
    pc::DetachHost();
    for (const std::string* p :
         {&options.wav_path, &options.opl_log_path, &options.vgm_path, &options.dro_path})
      std::remove(p->c_str());
    rmdir(dir.c_str());
  }
  static void Record(void* self, pc::EmuTime time, uint8_t reg, uint8_t value) {
    static_cast<Capture*>(self)->seen.push_back({time, reg, value});
  }
  // Plays the looping song for `seconds` from power-on with the captures of
  // `options` on; FinishCapture's result.
  bool RecordSong(double seconds) {
    pc::ResetMachine();
    music::MusicInit();
    song = LoopingSong();
    if (!host::StartCapture(options)) {
      ADD_FAILURE() << "the capture did not start";
      return false;
    }
    pc::AdvanceTo(1'000'000'000);  // 1 ms in, so the start is not at time 0
    music::MusicPlay(song.data(), song.size());
    pc::AdvanceTo(static_cast<pc::EmuTime>(seconds * pc::kPsPerSecond));
    music::MusicStop();
    end_time = pc::Now();
    return host::FinishCapture();
  }
  // In a child: the exit code is 1 for a failed finish, plus 10 for each
  // failure told to on_failure.
  int RecordUnderFileSizeLimit(rlim_t bytes, double seconds) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit = {bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
    return (RecordSong(seconds) ? 0 : 1) + 10 * g_failures_told;
  }
  std::vector<RegWrite> SeenWrites() const {
    std::vector<RegWrite> out;
    for (const TimedWrite& w : seen) out.push_back({w.reg, w.value});
    return out;
  }

  std::string dir;
  host::CaptureOptions options;
  std::vector<uint8_t> song;
  std::vector<TimedWrite> seen;
  pc::EmuTime end_time = 0;
};

// One line of the register log: "TICK RR VV SAMPLE", decimal tick, two
// upper-case hex digits each, decimal sample.
struct LogLine {
  int64_t tick;
  RegWrite write;
  int64_t sample;
};

bool IsDecimal(const std::string& s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos &&
         (s == "0" || s[0] != '0');
}

std::vector<LogLine> ReadLog(const std::string& path) {
  std::ifstream log(path);
  std::vector<LogLine> lines;
  std::string line;
  while (std::getline(log, line)) {
    std::istringstream fields(line);
    std::string tick, reg, value, sample, extra;
    fields >> tick >> reg >> value >> sample;
    EXPECT_FALSE(fields >> extra) << line;
    EXPECT_EQ(line, tick + " " + reg + " " + value + " " + sample) << line;
    EXPECT_TRUE(IsDecimal(tick) && IsDecimal(sample)) << line;
    EXPECT_TRUE(reg.size() == 2 && value.size() == 2 &&
                (reg + value).find_first_not_of("0123456789ABCDEF") == std::string::npos)
        << line;
    if (testing::Test::HasFailure()) return lines;
    lines.push_back({std::stoll(tick),
                     {static_cast<uint8_t>(std::stoi(reg, nullptr, 16)),
                      static_cast<uint8_t>(std::stoi(value, nullptr, 16))},
                     std::stoll(sample)});
  }
  EXPECT_TRUE(line.empty());
  return lines;
}

TEST_F(Capture, OplLogHasOneLinePerWriteLabelledWithItsMusicTickAndSample) {
  RecordSong(1.0);
  const std::vector<LogLine> log = ReadLog(options.opl_log_path);
  ASSERT_EQ(log.size(), seen.size());
  std::vector<RegWrite> logged;
  for (const LogLine& l : log) logged.push_back(l.write);
  EXPECT_EQ(logged, SeenWrites());
  // Tick 0 is MusicPlay; tick n falls on the n-th timer tick after it.
  int64_t ticks_before_play = 0;  // MusicPlay ran 1 ms in
  for (size_t i = 0; i < seen.size(); ++i) {
    if (log[i].tick == 0) {
      EXPECT_LT(seen[i].time, pc::TimerTickTime(1));
    } else if (i + 27 < seen.size()) {  // all but MusicStop's writes
      EXPECT_GE(seen[i].time, pc::TimerTickTime(ticks_before_play + log[i].tick));
      EXPECT_LT(seen[i].time, pc::TimerTickTime(ticks_before_play + log[i].tick + 1));
    }
    // The first sample after the write's time.
    EXPECT_EQ(log[i].sample, UnitsAt(seen[i].time, opl::kOplRateHz)) << "line " << i + 1;
  }
  EXPECT_EQ(log.front().tick, 0);
  EXPECT_EQ(log.front().write, (RegWrite{0x01, 0x20}));
}

// The log alone, each write handed to a chip before its sample, gives back
// the WAV's every sample.
TEST_F(Capture, OplLogReplaysTheWavSampleForSample) {
  RecordSong(1.5);
  const std::vector<LogLine> log = ReadLog(options.opl_log_path);
  const std::vector<uint8_t> wav = test_support::FileBytes(options.wav_path);
  ASSERT_GT(wav.size(), 44u);
  const size_t samples = (wav.size() - 44) / 2;
  std::vector<int16_t> replayed(samples);
  opl::Opl2 chip;
  opl::Reset(chip);
  size_t done = 0;
  for (const LogLine& l : log) {
    const size_t at = std::min(static_cast<size_t>(l.sample), samples);
    ASSERT_GE(at, done) << "the log's samples go back";
    opl::Generate(chip, replayed.data() + done, at - done);
    done = at;
    opl::WriteRegister(chip, l.write.reg, l.write.value);
  }
  opl::Generate(chip, replayed.data() + done, samples - done);
  for (size_t i = 0; i < samples; ++i) {
    ASSERT_EQ(replayed[i], static_cast<int16_t>(U16(wav, 44 + 2 * i))) << "sample " << i;
  }
}

TEST_F(Capture, WavIsMono16BitAt49716HzCoveringTheWholeRun) {
  RecordSong(0.5);
  std::vector<uint8_t> wav = test_support::FileBytes(options.wav_path);
  ASSERT_GE(wav.size(), 44u);
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  EXPECT_EQ(U32(wav, 4), wav.size() - 8);
  EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(U32(wav, 16), 16u);
  EXPECT_EQ(U16(wav, 20), 1);  // PCM
  EXPECT_EQ(U16(wav, 22), 1);  // mono
  EXPECT_EQ(U32(wav, 24), 49'716u);
  EXPECT_EQ(U32(wav, 28), 2u * 49'716);
  EXPECT_EQ(U16(wav, 32), 2);
  EXPECT_EQ(U16(wav, 34), 16);
  EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
  EXPECT_EQ(U32(wav, 40), wav.size() - 44);
  EXPECT_EQ(static_cast<int64_t>(wav.size() - 44), 2 * UnitsAt(end_time, 49'716));
}

// Walks the VGM commands: the writes with their sample positions, the
// position at each command offset, and the total.
struct VgmStream {
  std::vector<RegWrite> writes;
  std::vector<int64_t> write_samples;
  std::vector<std::pair<size_t, int64_t>> command_samples;  // file offset, samples before it
  int64_t total = 0;
  bool ended = false;
};

VgmStream ParseVgm(const std::vector<uint8_t>& v, size_t start) {
  VgmStream s;
  for (size_t at = start; at < v.size() && !s.ended;) {
    s.command_samples.push_back({at, s.total});
    uint8_t cmd = v[at];
    if (cmd == 0x5A && at + 2 < v.size()) {
      s.writes.push_back({v[at + 1], v[at + 2]});
      s.write_samples.push_back(s.total);
      at += 3;
    } else if (cmd == 0x61 && at + 2 < v.size()) {
      s.total += U16(v, at + 1);
      at += 3;
    } else if (cmd == 0x62) {
      s.total += 735, at += 1;
    } else if (cmd == 0x63) {
      s.total += 882, at += 1;
    } else if (cmd >= 0x70 && cmd <= 0x7F) {
      s.total += cmd - 0x70 + 1, at += 1;
    } else if (cmd == 0x66) {
      s.ended = true;
    } else {
      ADD_FAILURE() << "unexpected VGM command " << int(cmd) << " at " << at;
      break;
    }
  }
  return s;
}

TEST_F(Capture, VgmHeaderAndWaitsPlaceEveryWriteAndTheLoop) {
  RecordSong(3.0);
  std::vector<uint8_t> v = test_support::FileBytes(options.vgm_path);
  ASSERT_GE(v.size(), 0x80u);
  EXPECT_EQ(std::string(v.begin(), v.begin() + 4), "Vgm ");
  EXPECT_EQ(U32(v, 0x04), v.size() - 4);
  EXPECT_EQ(U32(v, 0x08), 0x151u);
  EXPECT_EQ(U32(v, 0x0C), 0u);  // no SN76489
  EXPECT_EQ(U32(v, 0x14), 0u);  // no GD3
  EXPECT_EQ(U32(v, 0x34), 0x80u - 0x34);
  EXPECT_EQ(U32(v, 0x50), 3'579'545u);
  VgmStream s = ParseVgm(v, 0x34 + U32(v, 0x34));
  EXPECT_TRUE(s.ended);
  EXPECT_EQ(v.back(), 0x66);
  EXPECT_EQ(s.writes, SeenWrites());
  for (size_t i = 0; i < seen.size(); ++i)
    ASSERT_EQ(s.write_samples[i], UnitsAt(seen[i].time, 44'100)) << i;
  EXPECT_EQ(s.total, UnitsAt(end_time, 44'100));
  EXPECT_EQ(U32(v, 0x18), s.total);

  ASSERT_NE(U32(v, 0x1C), 0u);
  size_t loop_at = 0x1C + U32(v, 0x1C);
  int64_t loop_sample = -1;
  for (auto [offset, samples] : s.command_samples)
    if (offset == loop_at) loop_sample = samples;
  ASSERT_GE(loop_sample, 0) << "loop offset is not a command";
  EXPECT_EQ(loop_sample, UnitsAt(pc::TimerTickTime(kLoopTick), 44'100));
  EXPECT_EQ(U32(v, 0x20), s.total - loop_sample);
}

TEST_F(Capture, VgmWithoutLoopWhenTheSongNeverStartsOver) {
  RecordSong(0.4);  // the loop falls at tick 9, 0.49 s
  std::vector<uint8_t> v = test_support::FileBytes(options.vgm_path);
  ASSERT_GE(v.size(), 0x80u);
  EXPECT_EQ(U32(v, 0x1C), 0u);
  EXPECT_EQ(U32(v, 0x20), 0u);
}

TEST_F(Capture, DroHeaderCodemapAndDelaysReplayEveryWrite) {
  RecordSong(2.0);
  std::vector<uint8_t> d = test_support::FileBytes(options.dro_path);
  ASSERT_GE(d.size(), 26u);
  EXPECT_EQ(std::string(d.begin(), d.begin() + 8), "DBRAWOPL");
  EXPECT_EQ(U16(d, 8), 2);   // major
  EXPECT_EQ(U16(d, 10), 0);  // minor
  EXPECT_EQ(d[20], 0);       // OPL2
  EXPECT_EQ(d[21], 0);       // interleaved
  EXPECT_EQ(d[22], 0);       // uncompressed
  uint8_t short_delay = d[23], long_delay = d[24];
  size_t codemap_length = d[25];
  ASSERT_LE(codemap_length, 128u);
  std::vector<uint8_t> codemap(d.begin() + 26, d.begin() + 26 + codemap_length);
  EXPECT_LT(std::max<size_t>(short_delay, long_delay) & 0x7F, 128u);
  EXPECT_GE(short_delay, codemap_length);
  EXPECT_GE(long_delay, codemap_length);
  size_t data = 26 + codemap_length;
  ASSERT_EQ(d.size() - data, 2 * U32(d, 12));

  std::vector<RegWrite> replayed;
  std::vector<int64_t> write_ms;
  int64_t ms = 0;
  for (size_t at = data; at + 1 < d.size(); at += 2) {
    if (d[at] == short_delay) {
      ms += d[at + 1] + 1;
    } else if (d[at] == long_delay) {
      ms += (d[at + 1] + 1) * 256;
    } else {
      ASSERT_LT(d[at], codemap_length);
      replayed.push_back({codemap[d[at]], d[at + 1]});
      write_ms.push_back(ms);
    }
  }
  EXPECT_EQ(replayed, SeenWrites());
  for (size_t i = 0; i < seen.size(); ++i)
    ASSERT_EQ(write_ms[i], seen[i].time / 1'000'000'000) << i;
  EXPECT_EQ(ms, end_time / 1'000'000'000);
  EXPECT_EQ(U32(d, 16), ms);
}

TEST_F(Capture, ExistingFileIsAnErrorAndNothingIsLeftBehind) {
  {
    std::ofstream keep(options.dro_path);
    keep << "keep";
  }
  EXPECT_FALSE(host::StartCapture(options));
  EXPECT_EQ(test_support::FileBytes(options.dro_path), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
  for (const std::string* p : {&options.wav_path, &options.opl_log_path, &options.vgm_path})
    EXPECT_NE(access(p->c_str(), F_OK), 0) << *p;
  // Nothing is recording: a later run is unaffected.
  host::FinishCapture();
  std::remove(options.dro_path.c_str());
  RecordSong(0.2);
  EXPECT_GT(test_support::FileBytes(options.dro_path).size(), 26u);
}

// A started capture takes its listener off the card when it finishes, so a
// process may capture any number of times.
TEST_F(Capture, EveryStartRecordsAgainHoweverOftenItRuns) {
  options = {"", dir + "/out.txt", "", ""};
  for (int run = 0; run < 3 * pc::kMaxOplListeners; ++run) {
    seen.clear();
    RecordSong(0.2);
    std::ifstream log(options.opl_log_path);
    size_t lines = 0;
    for (std::string line; std::getline(log, line);) ++lines;
    ASSERT_EQ(lines, seen.size()) << "run " << run;
    ASSERT_GT(lines, 0u);
    std::remove(options.opl_log_path.c_str());
  }
}

uint64_t FileSize(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

// Past the file size limit every write fails with EFBIG, as on a full disk.
// The output that hits it is said in one line and removed; one that streams
// (WAV, log) fails while the run goes on and tells on_failure, one written at
// the end (VGM, DRO) fails in FinishCapture; a WAV's neighbour is finished
// whole.
struct FullDiskCase {
  const char* name;
  std::string host::CaptureOptions::*path;
  double seconds;  // long enough for a streaming output to pass its write buffer
  bool fails_during_run;
};

TEST_F(Capture, AnOutputPastTheFileSizeLimitIsSaidRemovedAndReported) {
  const FullDiskCase cases[] = {
      {"wav", &host::CaptureOptions::wav_path, 3.0, true},
      {"txt", &host::CaptureOptions::opl_log_path, 60.0, true},
      {"vgm", &host::CaptureOptions::vgm_path, 3.0, false},
      {"dro", &host::CaptureOptions::dro_path, 3.0, false},
  };
  const host::CaptureOptions all = options;
  for (const FullDiskCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Its size when nothing stops it; the limit falls in the middle.
    options = {};
    options.*c.path = all.*c.path;
    ASSERT_TRUE(RecordSong(c.seconds));
    const uint64_t whole = FileSize(all.*c.path);
    ASSERT_GT(whole, 256u);
    std::remove((all.*c.path).c_str());
    if (c.fails_during_run) options.vgm_path = all.vgm_path;  // small: stays under the limit
    options.on_failure = CountFailure;
    EXPECT_EXIT(_exit(RecordUnderFileSizeLimit(whole / 2, c.seconds)),
                testing::ExitedWithCode(c.fails_during_run ? 11 : 1),
                "^capture: cannot write " + all.*c.path + ": File too large\n$");
    EXPECT_NE(access((all.*c.path).c_str(), F_OK), 0) << "left behind";
    if (c.fails_during_run) {
      std::vector<uint8_t> v = test_support::FileBytes(all.vgm_path);
      ASSERT_GE(v.size(), 0x80u);
      EXPECT_EQ(U32(v, 0x04), v.size() - 4);
      EXPECT_EQ(v.back(), 0x66);
      std::remove(all.vgm_path.c_str());
    }
  }
}

// A run longer than a VGM file can count (2^32 samples at 44,100 Hz, a
// little over 27 hours) ends the file there, said once: its header agrees
// with its waits, the loop's length too, and nothing after the limit is in
// it. The DRO, which counts milliseconds in 32 bits, holds the whole run.
TEST_F(Capture, AVgmLongerThanItsFormatCountsEndsAtItsLimitWithAHeaderThatAgrees) {
  constexpr double kSeconds = 100'000;
  options = {"", "", dir + "/out.vgm", dir + "/out.dro"};
  testing::internal::CaptureStderr();
  ASSERT_TRUE(RecordSong(kSeconds));
  EXPECT_EQ(
      testing::internal::GetCapturedStderr(),
      "capture: " + options.vgm_path + " ends at 27:03:11, the longest a VGM file can hold\n");
  std::vector<uint8_t> v = test_support::FileBytes(options.vgm_path);
  ASSERT_GE(v.size(), 0x80u);
  EXPECT_EQ(U32(v, 0x04), v.size() - 4);
  VgmStream s = ParseVgm(v, 0x34 + U32(v, 0x34));
  EXPECT_TRUE(s.ended);
  EXPECT_EQ(s.total, 4'294'967'295);
  EXPECT_EQ(U32(v, 0x18), s.total);
  for (int64_t sample : s.write_samples) ASSERT_LE(sample, s.total);
  const size_t loop_at = 0x1C + U32(v, 0x1C);
  int64_t loop_sample = -1;
  for (auto [offset, samples] : s.command_samples)
    if (offset == loop_at) loop_sample = samples;
  ASSERT_GE(loop_sample, 0) << "the loop offset is not a command";
  EXPECT_EQ(U32(v, 0x20), s.total - loop_sample);
  std::vector<uint8_t> d = test_support::FileBytes(options.dro_path);
  ASSERT_GE(d.size(), 26u);
  EXPECT_EQ(U32(d, 16), static_cast<uint32_t>(end_time / 1'000'000'000));
}

// The writers at their formats' limits, fed times no test could wait for:
// the DRO past 2^32 ms, the WAV past its size (here a limit lowered to a
// thousand samples). Each ends at its limit, whole, its header agreeing.
TEST(CaptureLimits, DroAndWavEndAtTheirLimitsWithHeadersThatAgree) {
  char pattern[] = "/tmp/hsc_capture_limits_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;

  host::DroWriter dro;
  host::DroReset(dro);
  ASSERT_EQ(host::CaptureFileCreate(dro.file, dir + "/x.dro", host::AtItsName::kNothing), 0);
  EXPECT_EQ(host::DroWrite(dro, 5, 0x20, 0x01), host::DroWritten::kYes);
  EXPECT_EQ(host::DroWrite(dro, 4'294'967'290, 0xB0, 0x22), host::DroWritten::kYes);
  EXPECT_EQ(host::DroWrite(dro, 4'294'967'301, 0xB0, 0x02), host::DroWritten::kFileFull);
  EXPECT_EQ(host::DroFinish(dro, 5'000'000'000), nullptr);
  EXPECT_EQ(host::CaptureFileClose(dro.file), nullptr);
  std::vector<uint8_t> d = test_support::FileBytes(dir + "/x.dro");
  ASSERT_GE(d.size(), 28u);
  const size_t data = 26 + d[25];
  ASSERT_EQ(d.size() - data, 2 * U32(d, 12));
  int64_t ms = 0, writes = 0;
  for (size_t at = data; at + 1 < d.size(); at += 2) {
    if (d[at] == d[23])
      ms += d[at + 1] + 1;
    else if (d[at] == d[24])
      ms += (d[at + 1] + 1) * 256;
    else
      ++writes;
  }
  EXPECT_EQ(writes, 2);
  EXPECT_EQ(ms, 4'294'967'295);
  EXPECT_EQ(U32(d, 16), ms);

  host::WavWriter wav;
  wav.max_samples = 1'000;
  ASSERT_EQ(host::CaptureFileCreate(wav.file, dir + "/x.wav", host::AtItsName::kNothing), 0);
  EXPECT_EQ(host::WavStart(wav, host::WavSettings{}), nullptr);
  EXPECT_EQ(host::WavRenderTo(wav, 600), nullptr);
  host::WavWrite(wav, 0x20, 0x01);
  EXPECT_EQ(host::WavRenderTo(wav, 5'000), nullptr);
  EXPECT_TRUE(wav.full);
  EXPECT_EQ(host::WavFinish(wav, 6'000), nullptr);
  EXPECT_EQ(host::CaptureFileClose(wav.file), nullptr);
  std::vector<uint8_t> w = test_support::FileBytes(dir + "/x.wav");
  ASSERT_EQ(w.size(), 44u + 2'000);
  EXPECT_EQ(U32(w, 4), w.size() - 8);
  EXPECT_EQ(U32(w, 40), 2'000u);

  std::remove((dir + "/x.dro").c_str());
  std::remove((dir + "/x.wav").c_str());
  EXPECT_EQ(rmdir(dir.c_str()), 0) << "a file left";
}

TEST_F(Capture, UncreatableFileIsAnError) {
  options = {dir + "/missing/out.wav", "", "", ""};
  EXPECT_FALSE(host::StartCapture(options));
}

}  // namespace
