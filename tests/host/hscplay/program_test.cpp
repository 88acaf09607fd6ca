// SPDX-License-Identifier: GPL-2.0-or-later
// The hscplay program as people run it: exact render lengths, names chosen per
// module, nothing of the user's replaced, refusals in one line, a full disk,
// a stop signal, a closed standard output.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "hsc_module_builder.h"
#include "hsp_test_packer.h"
#include "opl2/ym3014.h"
#include "pc/clock.h"
#include "program_runner.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"

namespace {

using hscplay_test::RunHscplay;
using hscplay_test::RunResult;

constexpr int64_t kOplRateHz = 49'716;
constexpr int kUsageExit = 64;  // EX_USAGE
constexpr size_t kWavHeaderBytes = 44;
// The intro's song: 34 order entries, back to the first after 3,277 ticks.
constexpr int64_t kIntroSongTicks = 3'277;

// The samples of the chip up to emulated time t, as the WAV counts them.
int64_t SamplesAt(pc::EmuTime t) {
  return t / pc::kPsPerSecond * kOplRateHz + t % pc::kPsPerSecond * kOplRateHz / pc::kPsPerSecond;
}

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// Samples of a WAV whose header agrees with its size; -1 when it does not.
int64_t WavSamples(const std::string& path) {
  const std::vector<uint8_t> b = test_support::FileBytes(path);
  if (b.size() < kWavHeaderBytes || U32(b, 4) != b.size() - 8 ||
      U32(b, 40) != b.size() - kWavHeaderBytes)
    return -1;
  return static_cast<int64_t>(U32(b, 40) / 2);
}

int Lines(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test_support::MakeTempDir("hscplay_program_");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(Path(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  std::string dir_;
};

TEST_F(ProgramTest, RendersExactlyTheTimeAskedOrTheSongsLength) {
  struct Case {
    std::vector<std::string> args;
    int64_t samples;
  } cases[] = {
      {{"--seconds", "60"}, 60 * kOplRateHz},  // 2,982,960
      {{"--seconds", "0.5"}, kOplRateHz / 2},
      // round(S × rate), shorter than the song's start-up writes too
      {{"--seconds", "0.001"}, 50},
      {{"--seconds", "0.0001"}, 5},
      {{"--seconds", "0.000011"}, 1},
      {{"--seconds", "1.23456"}, 61'377},
      {{}, SamplesAt(pc::TimerTickTime(kIntroSongTicks))},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--wav", "out.wav", "--vgm", "out.vgm", INTRO_SONG_PATH});
    const RunResult r = RunHscplay(dir_, args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(WavSamples(Path("out.wav")), c.samples) << args[1];
    const std::vector<uint8_t> vgm = test_support::FileBytes(Path("out.vgm"));
    ASSERT_GT(vgm.size(), 0x40u) << args[1];
    EXPECT_EQ(U32(vgm, 4), vgm.size() - 4) << args[1];
    std::remove(Path("out.wav").c_str());
    std::remove(Path("out.vgm").c_str());
  }
}

// --dac on is the linear sound through the chip's DAC, sample for sample;
// the register-level captures do not change with it.
TEST_F(ProgramTest, TheDacStageIsTheLinearSoundQuantised) {
  for (const char* dac : {"off", "on"}) {
    const RunResult r =
        RunHscplay(dir_, {"--seconds", "20", "--dac", dac, "--wav", std::string(dac) + ".wav",
                          "--vgm", std::string(dac) + ".vgm", INTRO_SONG_PATH});
    ASSERT_EQ(r.exit_code, 0) << r.err;
  }
  const std::vector<uint8_t> off = test_support::FileBytes(Path("off.wav"));
  const std::vector<uint8_t> on = test_support::FileBytes(Path("on.wav"));
  ASSERT_EQ(WavSamples(Path("off.wav")), 20 * kOplRateHz);
  ASSERT_EQ(on.size(), off.size());
  EXPECT_TRUE(std::equal(on.begin(), on.begin() + kWavHeaderBytes, off.begin()));
  int64_t mismatches = 0, changed = 0;
  for (size_t at = kWavHeaderBytes; at + 1 < off.size(); at += 2) {
    const auto linear = static_cast<int16_t>(off[at] | off[at + 1] << 8);
    const auto through_dac = static_cast<int16_t>(on[at] | on[at + 1] << 8);
    mismatches += through_dac != opl::Ym3014Output(linear);
    changed += through_dac != linear;
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(changed, 0);
  EXPECT_EQ(test_support::FileBytes(Path("on.vgm")), test_support::FileBytes(Path("off.vgm")));
}

TEST_F(ProgramTest, InfoGivesTheSongsLength) {
  const RunResult r = RunHscplay(dir_, {"--info", INTRO_SONG_PATH});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("length: 3:00.0 (3277 timer ticks)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("34 entries played, 16 different patterns"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("warnings: none"), std::string::npos) << r.out;
}

// A file's name is shown whole and with its control characters escaped, in
// the report and in a refusal alike; a count of one is singular.
TEST_F(ProgramTest, InfoShowsNamesEscapedAndWholeAndCountsOfOneSingular) {
  hsc_test::ModuleBuilder song(1);
  song.Cell(0, 0, 0, hsc_test::Note(4, 0), 0);
  const std::string long_name = std::string(240, 'n') + ".hsc";
  Write("one\x1b[2J\n.hsc", song.bytes);
  Write(long_name, song.bytes);
  Write("bad\t.hsc", {});
  const RunResult r =
      RunHscplay(dir_, {"--info", Path("one\x1b[2J\n.hsc"), Path(long_name), Path("bad\t.hsc")});
  EXPECT_EQ(r.exit_code, 1);
  const std::string head = ": HSC-Tracker module, " + std::to_string(song.bytes.size()) +
                           " bytes, 1 pattern\n  length: ";
  EXPECT_EQ(r.out.rfind(Path("one\\x1B[2J\\x0A.hsc") + head, 0), 0u) << r.out;
  EXPECT_NE(r.out.find("\n" + Path(long_name) + head), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  orders: 1 entry played, 1 different pattern\n"), std::string::npos)
      << r.out;
  EXPECT_EQ(r.err.rfind("hscplay: " + Path("bad\\x09.hsc") + " ", 0), 0u) << r.err;
  EXPECT_EQ(Lines(r.err), 1) << r.err;
  for (const std::string* text : {&r.out, &r.err})
    for (char c : *text) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << int(c);
}

TEST_F(ProgramTest, RefusesBadOptionsInOneLineNamingTheOption) {
  const std::vector<std::vector<std::string>> cases = {
      {"--seconds", "", INTRO_SONG_PATH},
      {"--seconds", " 5", INTRO_SONG_PATH},
      {"--seconds", "0x10", INTRO_SONG_PATH},
      {"--seconds", "0.00001", INTRO_SONG_PATH},  // no sample at all
      {"--wav", "", INTRO_SONG_PATH},
      {"--wav", "one.wav", "a.hsc", "b.hsc"},
      {"--wav", "x.wav", "--wav", "y.wav", INTRO_SONG_PATH},
      {"--dro", "x.dro", "--vgm", "x.vgm", "--dro", "y.dro", INTRO_SONG_PATH},
      {"--seconds", "1", "--seconds", "2", "--wav", "x.wav", INTRO_SONG_PATH},
      {"--loops", "2", "--loops", "3", INTRO_SONG_PATH},
      {"--loops", "2", "--seconds", "1", "--wav", "x.wav", INTRO_SONG_PATH},
      {"--force", "--wav", "x.wav", "--force", INTRO_SONG_PATH},
      {"--info", "--info", INTRO_SONG_PATH},
      {"--help", "-h"},
      {"-h", "--help", "--help"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const RunResult r = RunHscplay(dir_, args);
    EXPECT_EQ(r.exit_code, kUsageExit);
    EXPECT_EQ(r.out, "");
    const std::string first = r.err.substr(0, r.err.find('\n'));
    EXPECT_NE(first.find(args[0]), std::string::npos) << first;
    EXPECT_FALSE(Exists(Path("x.wav")));
  }
}

TEST_F(ProgramTest, RefusesWhatIsNoModuleAndPlaysTheRest) {
  hsc_test::ModuleBuilder song(1);
  song.Cell(0, 0, 0, hsc_test::Note(4, 0), 0);
  Write("a.hsc", song.bytes);
  Write("b.hsp", hsc_test::PackHsp(song.bytes));
  Write("notes.txt", {'h', 'i', '\n'});
  ASSERT_EQ(mkfifo(Path("pipe.hsc").c_str(), 0600), 0);
  ASSERT_EQ(mkdir(Path("out").c_str(), 0700), 0);
  const RunResult r = RunHscplay(
      dir_, {"--seconds", "1", "--wav", "out/", "a.hsc", "notes.txt", "pipe.hsc", "b.hsp"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(Lines(r.err), 2) << r.err;
  EXPECT_NE(r.err.find("hscplay: notes.txt is too short"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("hscplay: pipe.hsc is a FIFO"), std::string::npos) << r.err;
  EXPECT_EQ(WavSamples(Path("out/a.wav")), kOplRateHz);
  EXPECT_EQ(WavSamples(Path("out/b.wav")), kOplRateHz);
}

TEST_F(ProgramTest, ReplacesAFileOfTheUsersOnlyWithForce) {
  Write("out.wav", {'m', 'i', 'n', 'e'});
  RunResult r = RunHscplay(dir_, {"--seconds", "1", "--wav", "out.wav", INTRO_SONG_PATH});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(Lines(r.err), 1) << r.err;
  EXPECT_NE(r.err.find("out.wav exists"), std::string::npos) << r.err;
  EXPECT_EQ(test_support::FileBytes(Path("out.wav")), (std::vector<uint8_t>{'m', 'i', 'n', 'e'}));
  // The old file goes only when the new one is whole: a rendering that
  // cannot be finished (a full disk) leaves it as it was.
  r = RunHscplay(dir_, {"--force", "--seconds", "60", "--wav", "out.wav", INTRO_SONG_PATH}, [] {
    const rlimit limit = {1 << 20, 1 << 20};  // the WAV needs about 6 MB
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("hscplay: cannot write out.wav: File too large"), std::string::npos)
      << r.err;
  EXPECT_EQ(test_support::FileBytes(Path("out.wav")), (std::vector<uint8_t>{'m', 'i', 'n', 'e'}));
  r = RunHscplay(dir_, {"--force", "--seconds", "1", "--wav", "out.wav", INTRO_SONG_PATH});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(WavSamples(Path("out.wav")), kOplRateHz);
  size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_)) files += !e.is_directory();
  EXPECT_EQ(files, 1u) << "a hidden file left beside out.wav";
}

// Whatever stands at an output's name that is not a regular file is left as
// it is, with or without --force, and the refusal does not offer --force.
TEST_F(ProgramTest, NeverReplacesWhatIsNotARegularFile) {
  Write("mine.txt", {'m', 'i', 'n', 'e'});
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  ASSERT_EQ(symlink("mine.txt", Path("link").c_str()), 0);
  ASSERT_EQ(mkdir(Path("out").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(Path("out/song.vgm").c_str(), 0700), 0);
  struct Case {
    std::string name, option, value;
  };
  std::vector<Case> cases = {{"fifo", "--wav", "fifo"},
                             {"link", "--vgm", "link"},
                             {"out/song.vgm", "--vgm", "out/"},
                             {"link", "--opl-log", "./link"}};
  // A device node like /dev/null, made where it harms nothing.
  if (geteuid() == 0 && mknod(Path("nul").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
    cases.push_back({"nul", "--dro", "nul"});
  ASSERT_EQ(symlink(INTRO_SONG_PATH, Path("song.hsc").c_str()), 0);
  for (const Case& c : cases) {
    struct stat before;
    ASSERT_EQ(lstat(Path(c.name).c_str(), &before), 0);
    for (const bool force : {false, true}) {
      SCOPED_TRACE(c.option + " " + c.value + (force ? " --force" : ""));
      std::vector<std::string> args = {"--seconds", "1", c.option, c.value, "song.hsc"};
      if (force) args.insert(args.begin(), "--force");
      const RunResult r = RunHscplay(dir_, args);
      EXPECT_EQ(r.exit_code, 1);
      EXPECT_EQ(Lines(r.err), 1) << r.err;
      EXPECT_NE(r.err.find(c.name + " is a"), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("not a regular file; not replaced"), std::string::npos) << r.err;
      EXPECT_EQ(r.err.find("--force"), std::string::npos) << r.err;
      struct stat after;
      ASSERT_EQ(lstat(Path(c.name).c_str(), &after), 0);
      EXPECT_EQ(after.st_mode, before.st_mode);
      EXPECT_EQ(after.st_ino, before.st_ino);
    }
  }
  EXPECT_EQ(test_support::FileBytes(Path("mine.txt")), (std::vector<uint8_t>{'m', 'i', 'n', 'e'}));
}

// An output that is one of the modules, however it is spelt, is refused before
// anything is rendered, --force or not.
TEST_F(ProgramTest, AnOutputThatIsOneOfTheModulesIsRefused) {
  const std::vector<uint8_t> song = test_support::FileBytes(INTRO_SONG_PATH);
  Write("a.hsc", song);
  ASSERT_EQ(link(Path("a.hsc").c_str(), Path("hard.wav").c_str()), 0);
  ASSERT_EQ(symlink(dir_.c_str(), Path("here").c_str()), 0);
  const std::vector<std::vector<std::string>> cases = {
      {"--wav", "./a.hsc", "a.hsc"},          {"--vgm", Path("a.hsc"), "a.hsc"},
      {"--dro", "here/a.hsc", "a.hsc"},       {"--wav", "hard.wav", "a.hsc"},
      {"--opl-log", "a.hsc", "here/./a.hsc"},
  };
  for (const auto& case_args : cases) {
    SCOPED_TRACE(case_args[1]);
    std::vector<std::string> args = {"--force", "--seconds", "1"};
    args.insert(args.end(), case_args.begin(), case_args.end());
    const RunResult r = RunHscplay(dir_, args);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("is the module " + case_args[2]), std::string::npos) << r.err;
    EXPECT_EQ(test_support::FileBytes(Path("a.hsc")), song);
  }
}

// Two outputs that would be one file (two modules of one name, two options
// naming one file, a file where a directory is asked for) are refused before
// anything is made, naming both; --force changes nothing.
TEST_F(ProgramTest, OutputsThatWouldBeOneFileAreRefusedBeforeAnythingIsMade) {
  const std::vector<uint8_t> song = test_support::FileBytes(INTRO_SONG_PATH);
  ASSERT_EQ(mkdir(Path("x").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(Path("y").c_str(), 0700), 0);
  Write("x/s.hsc", song);
  Write("y/s.hsc", song);
  Write("b.hsc", song);
  struct Case {
    std::vector<std::string> args;
    std::string said;
  } cases[] = {
      {{"--wav", "out/", "x/s.hsc", "y/s.hsc"},
       "--wav out/s.wav (for x/s.hsc) and --wav out/s.wav (for y/s.hsc) are the same file"},
      {{"--force", "--vgm", "out/", "b.hsc", "b.hsc"}, "(for b.hsc) are the same file"},
      {{"--wav", "out/same", "--vgm", "out/../out/same", "b.hsc"},
       "--wav out/same and --vgm out/../out/same are the same file"},
      {{"--wav", "q", "--vgm", "q/", "b.hsc"}, "--vgm q/b.vgm lies inside --wav q"},
      {{"--wav", "same.wav", "--dro", "./same.wav", "b.hsc"},
       "--wav same.wav and --dro ./same.wav are the same file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    std::vector<std::string> args = {"--seconds", "1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = RunHscplay(dir_, args);
    EXPECT_EQ(r.exit_code, kUsageExit);
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_FALSE(Exists(Path("out")));
    EXPECT_FALSE(Exists(Path("q")));
    EXPECT_FALSE(Exists(Path("same.wav")));
  }
}

// "--wav out/ --vgm out/ *.hsc" works as written: a directory named with a
// trailing slash is made when missing, and taken away again if nothing went in.
TEST_F(ProgramTest, ADirectoryNamedWithASlashIsMadeWhenMissing) {
  const std::vector<uint8_t> song = test_support::FileBytes(INTRO_SONG_PATH);
  Write("a.hsc", song);
  Write("b.hsc", song);
  RunResult r =
      RunHscplay(dir_, {"--seconds", "1", "--wav", "out/", "--vgm", "deep/er/", "a.hsc", "b.hsc"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(WavSamples(Path("out/a.wav")), kOplRateHz);
  EXPECT_EQ(WavSamples(Path("out/b.wav")), kOplRateHz);
  EXPECT_TRUE(Exists(Path("deep/er/a.vgm")));
  EXPECT_TRUE(Exists(Path("deep/er/b.vgm")));
  Write("notes.txt", {'h', 'i', '\n'});
  r = RunHscplay(dir_, {"--seconds", "1", "--wav", "none/yet/", "notes.txt"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_FALSE(Exists(Path("none")));
}

TEST_F(ProgramTest, AFullDiskIsOneLineAndLeavesNoFileHalfWritten) {
  const RunResult r = RunHscplay(
      dir_, {"--seconds", "60", "--wav", "out.wav", "--vgm", "out.vgm", INTRO_SONG_PATH}, [] {
        const rlimit limit = {1 << 20, 1 << 20};  // the WAV needs about 6 MB
        setrlimit(RLIMIT_FSIZE, &limit);
      });
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(Lines(r.err), 1) << r.err;
  EXPECT_NE(r.err.find("hscplay: cannot write out.wav: File too large"), std::string::npos)
      << r.err;
  EXPECT_FALSE(Exists(Path("out.wav")));
  // The VGM did not fail: it is finished for what was rendered.
  const std::vector<uint8_t> vgm = test_support::FileBytes(Path("out.vgm"));
  ASSERT_GT(vgm.size(), 0x40u);
  EXPECT_EQ(U32(vgm, 4), vgm.size() - 4);
}

// Until the rendering is under way: the WAV, under its hidden name while it
// is written, holds samples past its header (about a minute at most, should
// the program have ended before).
void WaitForSamples(const std::string& dir, const std::string& name) {
  constexpr off_t kWavHeaderBytes = 44;
  for (int polls = 0; polls < 60'000; ++polls) {  // a millisecond each
    for (const auto& e : std::filesystem::directory_iterator(dir))
      if (e.path().filename().string().starts_with("." + name + ".") &&
          e.file_size() > kWavHeaderBytes)
        return;
    usleep(1'000);
  }
}

TEST_F(ProgramTest, AStopSignalFinishesWhatWasRendered) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    const RunResult r = RunHscplay(
        dir_, {"--seconds", "3600", "--wav", "out.wav", "--vgm", "out.vgm", INTRO_SONG_PATH}, {},
        [this, sig](pid_t pid) {
          WaitForSamples(dir_, "out.wav");
          kill(pid, sig);
        });
    EXPECT_EQ(r.exit_code, 128 + sig) << r.err;
    const int64_t samples = WavSamples(Path("out.wav"));
    EXPECT_GT(samples, 0) << sig;
    EXPECT_LT(samples, 3600 * kOplRateHz) << sig;
    const std::vector<uint8_t> vgm = test_support::FileBytes(Path("out.vgm"));
    ASSERT_GT(vgm.size(), 0x40u) << sig;
    EXPECT_EQ(U32(vgm, 4), vgm.size() - 4) << sig;  // the end-of-file offset
    std::remove(Path("out.wav").c_str());
    std::remove(Path("out.vgm").c_str());
  }
}

// Killed in the middle (SIGKILL: nothing of the program runs), a rendering
// leaves nothing under the names asked for, and the same command again
// renders them.
TEST_F(ProgramTest, AKilledRenderingLeavesNothingUnderItsNames) {
  const std::vector<std::string> args = {"--seconds", "3600",    "--wav",        "out.wav",
                                         "--dro",     "out.dro", INTRO_SONG_PATH};
  const RunResult killed = RunHscplay(dir_, args, {}, [this](pid_t pid) {
    WaitForSamples(dir_, "out.wav");
    kill(pid, SIGKILL);
  });
  EXPECT_EQ(killed.exit_code, -1);
  EXPECT_FALSE(Exists(Path("out.wav")));
  EXPECT_FALSE(Exists(Path("out.dro")));
  std::vector<std::string> again = args;
  again[1] = "1";
  const RunResult r = RunHscplay(dir_, again);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(WavSamples(Path("out.wav")), kOplRateHz);
  EXPECT_GT(test_support::FileBytes(Path("out.dro")).size(), 26u);
}

TEST_F(ProgramTest, WithoutASoundDeviceSaysSoInOneLine) {
  const RunResult r =
      RunHscplay(dir_, {INTRO_SONG_PATH}, [] { setenv("SDL_AUDIODRIVER", "no-such-driver", 1); });
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(Lines(r.err), 1) << r.err;
  EXPECT_EQ(r.err.rfind("hscplay: no sound", 0), 0u) << r.err;
}

// The figures of a run that plays aloud go to a new file only: whatever
// stands at the name is said at the start and left as it was (a link not
// followed), and the song still plays.
TEST_F(ProgramTest, TheFiguresNeverGoOverWhatStandsAtTheirName) {
  const std::string figures = Path("figures.txt"), mine = Path("mine.txt");
  const auto write_mine = [](const std::string& p) { std::ofstream(p) << "mine"; };
  // What a path leads to: its text, "" when there is no file there.
  const auto text_at = [](const std::string& p) {
    return std::ifstream(p) ? test_support::FileText(p) : "";
  };
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string through_figures;  // afterwards; "" where the run writes its figures
    std::string refusal;          // what stands there, as the one line says it
  };
  const std::string link = " is a symbolic link, not a regular file; not replaced\n";
  const Case cases[] = {
      {"a new name", [] {}, "", ""},
      {"a file of the user's", [&] { write_mine(figures); }, "mine", " exists; not replaced\n"},
      {"a link to the user's file",
       [&] {
         write_mine(mine);
         symlink(mine.c_str(), figures.c_str());
       },
       "mine", link},
      {"a dangling link", [&] { symlink(mine.c_str(), figures.c_str()); }, "nothing", link},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(figures.c_str());
    std::remove(mine.c_str());
    c.arrange();
    const std::string mine_before = text_at(mine);
    const bool taken = !c.through_figures.empty();
    const RunResult r = RunHscplay(dir_, {"--seconds", "0.2", INTRO_SONG_PATH},
                                   [&] { setenv("HSCPLAY_STATS", figures.c_str(), 1); });
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, taken ? "hscplay: HSCPLAY_STATS: " + figures + c.refusal : "");
    EXPECT_EQ(text_at(mine), mine_before);
    const std::string now = text_at(figures);
    if (taken) {
      EXPECT_EQ(now.empty() ? "nothing" : now, c.through_figures);
    } else {
      EXPECT_NE(now.find("audio_rate_hz 48000"), std::string::npos) << now;
    }
  }
  std::remove(figures.c_str());
  std::remove(mine.c_str());
}

TEST_F(ProgramTest, AClosedStandardOutputTakesNoFile) {
  const RunResult r =
      RunHscplay(dir_, {"--seconds", "1", "--wav", "out.wav", INTRO_SONG_PATH}, [] { close(1); });
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(WavSamples(Path("out.wav")), kOplRateHz);
  const RunResult info = RunHscplay(dir_, {"--info", INTRO_SONG_PATH}, [] { close(1); });
  EXPECT_EQ(info.exit_code, 1);
  EXPECT_NE(info.err.find("standard output"), std::string::npos) << info.err;
}

// Standard output on a full device: what could not be written is a failure,
// said on standard error, whether playing, describing or helping.
TEST_F(ProgramTest, AFullStandardOutputIsAFailureSaidOnStandardError) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--seconds", "0.2", INTRO_SONG_PATH},
                                             {"--info", INTRO_SONG_PATH},
                                             {"--help"},
                                             {"--version"}}) {
    SCOPED_TRACE(args[0]);
    const RunResult r = RunHscplay(dir_, args, [] {
      const int full = open("/dev/full", O_WRONLY);
      if (full >= 0) dup2(full, 1);
    });
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find("hscplay: cannot write to standard output"), std::string::npos) << r.err;
  }
}

}  // namespace
