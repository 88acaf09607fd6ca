// SPDX-License-Identifier: GPL-2.0-or-later
// The `intro` program as a user runs it: what it prints, the files it
// records and leaves, its exit codes.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/file_contents.h"

namespace fs = std::filesystem;

namespace {

constexpr int kUsageExit = 64;  // EX_USAGE, apart from every run-time error's number

struct Result {
  int exit_code;
  std::string out, err;
};

// How the child is started besides its arguments.
struct ChildSetup {
  std::vector<int> closed_fds;  // closed just before intro starts
  rlim_t file_size_limit = 0;   // bytes; 0: none (SIGXFSZ ignored, so writes fail)
  std::string name = "intro";   // its stdout and stderr files in dir_
  int pending_signal = 0;       // blocked and raised, so it waits across the exec
  std::string stdout_to;        // a file for standard output instead ("/dev/full")
  bool unprivileged = false;    // run as nobody when the test runs as root
};

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("intro_cli_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "run");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Starts intro in dir_/run with the arguments.
  pid_t Spawn(const std::vector<std::string>& args, const ChildSetup& setup = {}) {
    const std::string out = (dir_ / (setup.name + ".out")).string();
    const std::string err = (dir_ / (setup.name + ".err")).string();
    // An earlier run's output is not this one's start line.
    fs::remove(out);
    fs::remove(err);
    pid_t child = ::fork();
    if (child == 0) {
      ::chdir((dir_ / "run").c_str());
      std::freopen(setup.stdout_to.empty() ? out.c_str() : setup.stdout_to.c_str(), "w", stdout);
      std::freopen(err.c_str(), "w", stderr);
      // Root may write anywhere: only an ordinary user meets a read-only directory.
      if (setup.unprivileged && ::geteuid() == 0 &&
          (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
        ::_exit(126);
      if (setup.file_size_limit) {  // as `ulimit -f` sets it: SIGXFSZ left at its default
        const rlimit limit = {setup.file_size_limit, setup.file_size_limit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
      }
      for (int fd : setup.closed_fds) ::close(fd);
      if (setup.pending_signal) {
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, setup.pending_signal);
        ::sigprocmask(SIG_BLOCK, &blocked, nullptr);
        ::raise(setup.pending_signal);
      }
      std::vector<char*> argv{const_cast<char*>(INTRO_BINARY)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(INTRO_BINARY, argv.data());
      ::_exit(127);
    }
    return child;
  }
  // Once the start line is out, the program is running its show.
  void AwaitStartLine(const std::string& name = "intro") {
    for (int waited_ms = 0;
         waited_ms < 10'000 && test_support::FileText(dir_ / (name + ".out")).empty();
         waited_ms += 10)
      ::usleep(10'000);
  }
  Result Wait(pid_t child, const std::string& name = "intro") {
    int status = 0;
    ::waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
            test_support::FileText(dir_ / (name + ".out")),
            test_support::FileText(dir_ / (name + ".err"))};
  }
  // Runs intro to its end; optionally sends a signal once the start line is
  // out (the show is running then).
  Result Run(const std::vector<std::string>& args, int signal = 0) {
    pid_t child = Spawn(args);
    if (signal) {
      AwaitStartLine();
      ::kill(child, signal);
    }
    return Wait(child);
  }
  Result Run(const std::vector<std::string>& args, const ChildSetup& setup) {
    return Wait(Spawn(args, setup), setup.name);
  }
  std::vector<std::string> Left(const fs::path& p) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(p)) names.push_back(e.path().filename().string());
    return names;
  }
  fs::path dir_;
};

TEST_F(CliTest, FramePaceRecordingHasEveryFrameAndLeavesNoScratchFile) {
  const fs::path rec = dir_ / "rec";
  Result r =
      Run({"--headless", "--pace", "frame", "--esc-after-frames", "300", "--record", rec.string()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "decrunching/initializing..\r\n");
  EXPECT_TRUE(Left(dir_ / "run").empty());
  std::ifstream tsv(rec / "frames.tsv");
  std::vector<std::string> lines;
  for (std::string line; std::getline(tsv, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 1433u);
  int text_frames = 0;
  for (const std::string& line : lines) {
    std::istringstream fields(line);
    int index, mode;
    double ms;
    fields >> index >> ms >> mode;
    text_frames += mode == 3;
  }
  EXPECT_EQ(text_frames, 27);  // the switch to text mode and the 26 slide frames
  EXPECT_TRUE(fs::exists(rec / "000000.png"));
  EXPECT_TRUE(fs::exists(rec / "001432.png"));
  EXPECT_EQ(fs::file_size(rec / "001432.vram"), 4000u);
  EXPECT_TRUE(fs::exists(rec / "music.wav"));
}

TEST_F(CliTest, BadOptionsAreRefusedOnStandardError) {
  for (auto args : {std::vector<std::string>{"--pace", "warp"},
                    {"--esc-at"},
                    {"--frobnicate"},
                    {"--esc-at", "1", "--esc-after-frames", "3"},
                    {"--help", "--help"}}) {
    Result r = Run(args);
    EXPECT_EQ(r.exit_code, kUsageExit);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("vitreous: "), std::string::npos);
  }
}

TEST_F(CliTest, HelpGoesToStandardOutput) {
  for (const char* option : {"--help", "-h"}) {
    Result r = Run({option});
    EXPECT_EQ(r.exit_code, 0) << option;
    EXPECT_EQ(r.out.rfind("usage: vitreous", 0), 0u) << r.out;
    EXPECT_EQ(r.err, "") << option;
  }
}

TEST_F(CliTest, ABreakRequestEndsWithExitCode255AndNoMessage) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    // Machine pace with Esc far away keeps the run going until the signal.
    Result r = Run({"--headless", "--esc-at", "100000"}, signal);
    EXPECT_EQ(r.exit_code, 255) << signal;
    EXPECT_EQ(r.out, "decrunching/initializing..\r\n");
  }
}

// A signal sent before the program could take it (still blocked, as one
// that comes while the program loads) is a break once it can: never a kill,
// never lost.
TEST_F(CliTest, ABreakSignalFromBeforeTheStartIsABreak) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    ChildSetup setup;
    setup.pending_signal = signal;
    Result r = Run({"--headless", "--esc-after-frames", "1"}, setup);
    EXPECT_EQ(r.exit_code, 255) << signal;
    EXPECT_EQ(r.err, "") << signal;
    fs::remove_all(dir_ / "run");  // a break leaves the scratch files
    fs::create_directory(dir_ / "run");
  }
}

TEST_F(CliTest, RecordingNeverWritesIntoAFolderThatHoldsFiles) {
  fs::create_directories(dir_ / "rec");
  std::ofstream(dir_ / "rec" / "000000.png") << "mine";
  Result r = Run({"--headless", "--pace", "frame", "--record", (dir_ / "rec").string()});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(test_support::FileText(dir_ / "rec" / "000000.png"), "mine");
  EXPECT_TRUE(Left(dir_ / "run").empty());
}

// The VGM's header must agree with its length: nothing else was written in.
bool IsWholeVgm(const std::string& v) {
  if (v.size() < 0x80 || v.compare(0, 4, "Vgm ") != 0 || v.back() != 0x66) return false;
  const auto byte = [&](size_t at) { return static_cast<uint32_t>(static_cast<uint8_t>(v[at])); };
  return (byte(4) | byte(5) << 8 | byte(6) << 16 | byte(7) << 24) == v.size() - 4;
}

size_t Count(const std::string& text, char c) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), c));
}

// Closed standard descriptors are taken up before anything opens, so no
// file of the run takes their numbers; a start line that cannot be written
// (standard output closed or full) is the run-time error it is, said on
// standard error as well, where that is open; a run that ends so, before
// its first frame, leaves no output.
TEST_F(CliTest, ClosedStandardDescriptorsAreNeverAFileOfTheRun) {
  const std::string said = "vitreous: cannot write to standard output\n";
  struct Case {
    std::vector<int> closed;
    std::string stdout_to;
    int exit_code;
    std::string err;
  };
  for (const Case& c : {Case{{1}, "", 101, said}, Case{{}, "/dev/full", 101, said},
                        Case{{0, 1, 2}, "", 101, ""}, Case{{0}, "", 0, ""}, Case{{2}, "", 0, ""}}) {
    SCOPED_TRACE(::testing::PrintToString(c.closed) + c.stdout_to);
    ChildSetup setup;
    setup.closed_fds = c.closed;
    setup.stdout_to = c.stdout_to;
    Result r = Run({"--headless", "--vgm", "v.vgm"}, setup);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_EQ(r.err, c.err);
    if (c.exit_code == 0)
      EXPECT_TRUE(IsWholeVgm(test_support::FileText(dir_ / "run" / "v.vgm")));
    else
      EXPECT_TRUE(Left(dir_ / "run").empty());
    fs::remove_all(dir_ / "run");
    fs::create_directory(dir_ / "run");
  }
}

// The program's own line for a directory it cannot write in is run-time
// error 005; the host names the directory beside it.
TEST_F(CliTest, AReadOnlyCurrentDirectoryIsNamedBesideItsRunTimeError) {
  fs::permissions(dir_, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
  fs::permissions(dir_ / "run", fs::perms::owner_write, fs::perm_options::remove);
  ChildSetup setup;
  setup.unprivileged = true;
  Result r = Run({"--headless", "--esc-after-frames", "1"}, setup);
  fs::permissions(dir_ / "run", fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(r.exit_code, 5) << r.err;
  EXPECT_EQ(r.out, "decrunching/initializing..\r\nRuntime error 005 at 0005:0101.\r\n");
  EXPECT_EQ(r.err, "vitreous: the current directory " + fs::canonical(dir_ / "run").string() +
                       " cannot be written (Permission denied); the show writes its scratch "
                       "files there\n");
  EXPECT_TRUE(Left(dir_ / "run").empty());
}

// Past the file size limit (a full disk) the output that hits it is said in
// one line and removed, the run ends with exit code 1 leaving no scratch
// file, and every other output is whole: the recording's index lists
// exactly its pictures.
TEST_F(CliTest, AnOutputThatCannotBeWrittenEndsTheRunWithExitCode1) {
  struct Case {
    std::vector<std::string> args;
    rlim_t limit_bytes;  // above every scratch file, below the output's size
    std::string lost;    // relative to the run's directory
  };
  const Case cases[] = {
      {{"--record", "rec"}, 500'000, "rec/music.wav"},           // the WAV, during the show
      {{"--vgm", "v.vgm", "--esc-at", "100"}, 20'480, "v.vgm"},  // the VGM, at the end
      {{"--opl-log", "o.txt", "--esc-at", "100"}, 20'480, "o.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lost);
    std::vector<std::string> args = {"--headless"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ChildSetup setup;
    setup.file_size_limit = c.limit_bytes;
    Result r = Run(args, setup);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "decrunching/initializing..\r\n");
    EXPECT_EQ(r.err, "vitreous: cannot write " + c.lost + ": File too large\n");
    EXPECT_FALSE(fs::exists(dir_ / "run" / c.lost));
    for (const std::string& name : Left(dir_ / "run"))  // no scratch file either
      EXPECT_EQ(name, "rec") << "left in the run's directory";
    if (fs::exists(dir_ / "run" / "rec")) {
      const std::string index = test_support::FileText(dir_ / "run" / "rec" / "frames.tsv");
      size_t pictures = 0;
      for (const auto& e : fs::directory_iterator(dir_ / "run" / "rec"))
        pictures += e.path().extension() == ".png";
      EXPECT_GT(pictures, 0u);
      EXPECT_EQ(Count(index, '\n'), pictures);
    }
    fs::remove_all(dir_ / "run");
    fs::create_directory(dir_ / "run");
  }
}

// Whatever already stands at an output's name stays as it was, and the one
// line says what it is.
TEST_F(CliTest, WhatStandsAtAnOutputsNameIsKeptAndNamed) {
  const fs::path run = dir_ / "run";
  std::ofstream(run / "mine.dro") << "mine";
  ASSERT_EQ(::mkfifo((run / "f.vgm").c_str(), 0600), 0);
  fs::create_directory(run / "d.avi");
  const struct {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"--dro", "mine.dro"}, "vitreous: mine.dro exists; not replaced\n"},
      {{"--vgm", "f.vgm"}, "vitreous: f.vgm is a FIFO, not a regular file; not replaced\n"},
      {{"--opl-log", "/dev/null"},
       "vitreous: /dev/null is a character device, not a regular file; not replaced\n"},
      {{"--video", "d.avi"},
       "vitreous: --video: d.avi is a directory, not a regular file; not replaced\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[1]);
    std::vector<std::string> args = {"--headless"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Result r = Run(args);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.line);
  }
  EXPECT_EQ(test_support::FileText(run / "mine.dro"), "mine");
  EXPECT_TRUE(fs::is_fifo(run / "f.vgm"));
  EXPECT_TRUE(fs::is_empty(run / "d.avi"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// A start that fails takes away what it had made, so a retry starts clean.
TEST_F(CliTest, AFailedStartLeavesNothingItMade) {
  const std::string deep = (dir_ / "rec" / "a" / "b").string();
  const std::string mine = (dir_ / "mine").string();
  std::ofstream(mine) << "mine";
  for (auto args : {std::vector<std::string>{"--record", deep, "--opl-log", "/nonexistent/x"},
                    {"--record", deep, "--vgm", "v.vgm", "--dro", mine}}) {
    SCOPED_TRACE(args[2]);
    args.insert(args.begin(), "--headless");
    Result r = Run(args);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Count(r.err, '\n'), 1u) << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "rec"));
    EXPECT_TRUE(Left(dir_ / "run").empty());
  }
  EXPECT_EQ(test_support::FileText(mine), "mine");
}

// Every kind of output at once, by the names a rerun uses again.
const std::vector<std::string> kEveryOutput = {"--record", "rec",   "--vgm",     "x.vgm",
                                               "--dro",    "x.dro", "--opl-log", "x.log",
                                               "--video",  "v.avi"};
const std::vector<std::string> kEveryOutputName = {"rec", "v.avi", "x.dro", "x.log", "x.vgm"};

// The run's directory without the program's scratch files.
std::vector<std::string> OutputsIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename();
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!upper.ends_with(".PIX") && !upper.ends_with(".PAL") && !upper.ends_with(".LZS"))
      names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A run that ends before its first frame (a run-time error at the start)
// has shown and played nothing: it leaves no output at all, and a rerun
// with the same names, the cause taken away, records them all.
TEST_F(CliTest, ARunThatEndsBeforeItsFirstFrameLeavesNoOutput) {
  const fs::path run = dir_ / "run";
  std::ofstream(run / "DORL.PAL") << "a palette of mine";
  std::vector<std::string> args = {"--headless", "--esc-after-frames", "1"};
  args.insert(args.end(), kEveryOutput.begin(), kEveryOutput.end());
  Result r = Run(args);
  EXPECT_EQ(r.exit_code, 5) << r.err;
  EXPECT_EQ(Left(run), std::vector<std::string>{"DORL.PAL"});
  fs::remove(run / "DORL.PAL");
  r = Run(args);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(OutputsIn(run), kEveryOutputName);
  EXPECT_TRUE(IsWholeVgm(test_support::FileText(run / "x.vgm")));
}

// Killed (SIGKILL: nothing of the program runs) at any moment, a run leaves
// nothing under the names asked for, only its hidden files; a rerun with
// the same names records them all, and once those files have been
// untouched for a minute it clears them away and says so.
TEST_F(CliTest, KilledAtAnyMomentARunLeavesNoOutputUnderItsName) {
  const fs::path run = dir_ / "run";
  std::vector<std::string> args = {"--headless", "--esc-at", "100000"};
  args.insert(args.end(), kEveryOutput.begin(), kEveryOutput.end());
  // The moments: as the start line comes out, and with seconds of the show
  // in the files.
  for (const bool mid_show : {false, true}) {
    SCOPED_TRACE(mid_show ? "in the show" : "at the start line");
    const pid_t child = Spawn(args);
    AwaitStartLine();
    for (int waited_ms = 0; mid_show && waited_ms < 20'000; waited_ms += 10) {
      bool under_way = false;
      for (const std::string& name : Left(run))
        under_way |= name.starts_with(".v.avi.") && fs::file_size(run / name) > (4u << 20);
      if (under_way) break;
      ::usleep(10'000);
    }
    ::kill(child, SIGKILL);
    Wait(child);
    for (const std::string& name : OutputsIn(run))
      EXPECT_TRUE(name.starts_with(".") && name.ends_with(".part")) << name;
    // A minute and more ago.
    const timespec long_ago[2] = {{std::time(nullptr) - 120, 0}, {std::time(nullptr) - 120, 0}};
    for (const auto& e : fs::recursive_directory_iterator(run))
      ::utimensat(AT_FDCWD, e.path().c_str(), long_ago, AT_SYMLINK_NOFOLLOW);
    std::vector<std::string> rerun = {"--headless", "--esc-after-frames", "1"};
    rerun.insert(rerun.end(), kEveryOutput.begin(), kEveryOutput.end());
    Result r = Run(rerun);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("left unfinished"), std::string::npos) << r.err;
    EXPECT_EQ(OutputsIn(run), kEveryOutputName);
    EXPECT_TRUE(IsWholeVgm(test_support::FileText(run / "x.vgm")));
    fs::remove_all(run);
    fs::create_directory(run);
  }
}

// Outputs that would be one file, however spelt, or one inside --record's
// directory, are refused as a wrong command line before anything is made.
TEST_F(CliTest, OutputsThatWouldBeOneFileAreRefusedBeforeTheStart) {
  const std::string here = (dir_ / "run").string();
  for (auto [first, second] : std::vector<std::pair<std::string, std::string>>{
           {"--video q.avi", "--vgm q.avi"},
           {"--record a.avi", "--dro ./a.avi"},
           {"--record a.avi", "--dro " + here + "/a.avi"},
           {"--vgm a", "--dro a"},
           {"--record rec", "--opl-log rec/music.wav"}}) {
    SCOPED_TRACE(first + " " + second);
    std::vector<std::string> args = {"--headless"};
    for (const std::string& option : {first, second}) {
      args.push_back(option.substr(0, option.find(' ')));
      args.push_back(option.substr(option.find(' ') + 1));
    }
    Result r = Run(args);
    EXPECT_EQ(r.exit_code, kUsageExit);
    EXPECT_EQ(r.out, "");
    const std::string said = r.err.substr(0, r.err.find('\n'));
    EXPECT_NE(said.find(first), std::string::npos) << said;
    EXPECT_NE(said.find(second), std::string::npos) << said;
    EXPECT_TRUE(Left(dir_ / "run").empty());
  }
}

// A symbolic link that leads to a name not made yet is followed as the file's
// creation would follow it: the outputs it joins are refused before the
// start as any other two names of one file are, with nothing made.
TEST_F(CliTest, DanglingLinksAreFollowedWhenOutputsAreCompared) {
  const int clash_code = Run({"--headless", "--vgm", "a", "--dro", "a"}).exit_code;
  struct Case {
    std::string link, target;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"L", "newdir", {"--record", "newdir", "--vgm", "L/x.vgm"}},
      {"link.vgm", "q.avi", {"--video", "q.avi", "--vgm", "link.vgm"}},
      {"up", "../run/sub/..", {"--opl-log", "up/o.txt", "--dro", "o.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link + " -> " + c.target);
    fs::create_symlink(c.target, dir_ / "run" / c.link);
    std::vector<std::string> args = {"--headless", "--esc-after-frames", "1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Result r = Run(args);
    EXPECT_EQ(r.exit_code, clash_code) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Left(dir_ / "run"), std::vector<std::string>{c.link});
    fs::remove(dir_ / "run" / c.link);
  }
}

// An output named like a scratch file of the current directory, in any case
// and however the directory is spelt, is refused before anything is made;
// the same name elsewhere is an ordinary file.
TEST_F(CliTest, AnOutputNamedLikeAScratchFileHereIsRefusedBeforeAnythingIsMade) {
  const std::string here = (dir_ / "run").string();
  for (auto [option, path] :
       std::vector<std::pair<std::string, std::string>>{{"--record", "title.pix"},
                                                        {"--record", "TITLE.LZS/"},
                                                        {"--opl-log", "dorl.pal"},
                                                        {"--vgm", "./LINE2.LZS"},
                                                        {"--dro", here + "/Line3.Pix"},
                                                        {"--vgm", "../run/line4.PIX"},
                                                        {"--opl-log", "line2.pix"}}) {
    SCOPED_TRACE(option + " " + path);
    Result r = Run({"--headless", option, path});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Count(r.err, '\n'), 1u) << r.err;
    EXPECT_NE(r.err.find(option), std::string::npos) << r.err;
    EXPECT_TRUE(Left(dir_ / "run").empty());
  }
  fs::create_directory(dir_ / "run" / "sub");
  Result r = Run({"--headless", "--vgm", "sub/title.pix"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(IsWholeVgm(test_support::FileText(dir_ / "run" / "sub" / "title.pix")));
}

// The scratch files' names are fixed: while one run holds the directory a
// second one is refused before its start line, and the first runs on.
TEST_F(CliTest, ASecondRunInTheSameDirectoryIsRefused) {
  pid_t first = Spawn({"--headless", "--esc-at", "100000"});
  AwaitStartLine();
  ChildSetup second_setup;
  second_setup.name = "second";
  Result second = Run({"--headless"}, second_setup);
  ::kill(first, SIGTERM);
  Result r = Wait(first);
  EXPECT_EQ(second.exit_code, 1);
  EXPECT_EQ(second.out, "");
  EXPECT_EQ(Count(second.err, '\n'), 1u) << second.err;
  EXPECT_EQ(r.exit_code, 255) << r.err;
  EXPECT_EQ(r.out, "decrunching/initializing..\r\n");
  EXPECT_EQ(r.err, "");
}

}  // namespace
