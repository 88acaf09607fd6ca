// hscplay under a pseudo-terminal, aloud through SDL's dummy audio driver: it
// starts, shows the view, quits on q (and on Esc, Ctrl+C, SIGTERM and
// SIGHUP), the terminal is left as it was found; the run's figures go to the test's log.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Runs the player as a child on its own pseudo-terminal and checks how it starts and how it ends.
// Start forks the child and returns the master side; WaitFor gathers whatever arrives there into
// one growing screen text, and Finish drains the rest and reaps the child. The test drives these
// in that order for each way of quitting, reading the terminal's modes through the master before
// and after. Each child must be finished before its master is closed.
constexpr int kViewWaitMs = 10'000;

struct PtyRun {
  pid_t pid = -1;
  int master = -1;
  std::string screen;  // everything the program wrote
};

PtyRun Start(const std::string& stats_path) {
  PtyRun run;
  termios cooked{};
  cfmakeraw(&cooked);
  // cfmakeraw on a zeroed struct leaves these flags off, so they are set by hand; the test later
  // needs ICANON and ECHO on at the start to tell whether they came back.
  cooked.c_lflag |= ICANON | ECHO | ISIG;
  cooked.c_oflag |= OPOST | ONLCR;
  cooked.c_iflag |= ICRNL;
  winsize size = {25, 80, 0, 0};
  run.pid = forkpty(&run.master, nullptr, &cooked, &size);
  if (run.pid == 0) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("HSCPLAY_STATS", stats_path.c_str(), 1);
    // An ignored signal stays ignored across exec, so a test started with SIGHUP ignored would
    // otherwise hand that on to the player.
    for (int s : {SIGINT, SIGTERM, SIGHUP}) signal(s, SIG_DFL);
    // The alarm outlives execl, so a player that hangs is killed by SIGALRM and Finish's waitpid
    // returns.
    alarm(30);
    execl(HSCPLAY_PATH, HSCPLAY_PATH, INTRO_SONG_PATH, static_cast<char*>(nullptr));
    _exit(127);
  }
  return run;
}

// Reads until `text` has appeared or the time is up.
bool WaitFor(PtyRun& run, const std::string& text, int timeout_ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (run.screen.find(text) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p = {run.master, POLLIN, 0};
    // A timeout or an interrupted poll goes back to the deadline check, which alone decides when
    // to give up.
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buf[4096];
    const ssize_t n = read(run.master, buf, sizeof buf);
    if (n <= 0) return false;
    run.screen.append(buf, static_cast<size_t>(n));
  }
  return true;
}

// The awaited text is one the player is not expected to write, so each call just collects output
// until two seconds pass or the terminal closes. A child killed by a signal gives -1, which no
// case expects: even SIGTERM must end in a normal exit with 128 + 15 = 143.
int Finish(PtyRun& run) {
  while (WaitFor(run, "\x01never", 2000)) {
  }
  int status = 0;
  waitpid(run.pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(TerminalRun, ShowsTheViewQuitsAndRestoresTheTerminal) {
  struct Case {
    const char* name;
    std::string keys;
    int signal;
    int exit_code;
  } cases[] = {
      {"q", "q", 0, 0},
      {"Esc", "\x1b", 0, 0},
      {"Ctrl+C", "\x03", 0, 128 + SIGINT},
      {"SIGTERM", "", SIGTERM, 128 + SIGTERM},
      {"SIGHUP", "", SIGHUP, 128 + SIGHUP},
  };
  for (const Case& c : cases) {
    const std::string stats = "/tmp/hscplay_terminal_run_" + std::to_string(getpid()) + ".txt";
    PtyRun run = Start(stats);
    ASSERT_GT(run.pid, 0);
    ASSERT_TRUE(WaitFor(run, "\x1b[?25l", kViewWaitMs)) << c.name << ": no hidden cursor";
    ASSERT_TRUE(WaitFor(run, "order 1/34", kViewWaitMs)) << c.name << ": no view\n" << run.screen;
    termios during{};
    ASSERT_EQ(tcgetattr(run.master, &during), 0);
    EXPECT_EQ(during.c_lflag & (ICANON | ECHO), 0u) << c.name;
    // Let it play a while: the figures then cover steady playing.
    WaitFor(run, "\x01never", 1500);
    // For the signal cases the keys are empty: the write sends nothing and returns 0, which still
    // equals the size.
    ASSERT_EQ(write(run.master, c.keys.data(), c.keys.size()), static_cast<ssize_t>(c.keys.size()));
    if (c.signal != 0) kill(run.pid, c.signal);
    EXPECT_EQ(Finish(run), c.exit_code) << c.name;
    EXPECT_NE(run.screen.rfind("\x1b[?25h"), std::string::npos) << c.name << ": cursor hidden";
    // The last "show cursor" must come after the last "hide cursor"; finding one somewhere is not
    // enough.
    EXPECT_GT(run.screen.rfind("\x1b[?25h"), run.screen.rfind("\x1b[?25l")) << c.name;
    termios after{};
    ASSERT_EQ(tcgetattr(run.master, &after), 0);
    EXPECT_EQ(after.c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO)) << c.name;
    close(run.master);
    std::ifstream figures(stats);
    const std::string text((std::istreambuf_iterator<char>(figures)), {});
    EXPECT_NE(text.find("start_to_first_sound_ms"), std::string::npos) << c.name;
    std::printf("[%s] %s", c.name, text.c_str());
    // Every case uses the same path, as the process id does not change, so old figures must go
    // before the next run.
    std::remove(stats.c_str());
  }
}

}  // namespace
