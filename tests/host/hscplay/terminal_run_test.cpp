// SPDX-License-Identifier: GPL-2.0-or-later
// hscplay under a pseudo-terminal, aloud through SDL's dummy audio driver: it
// starts, shows the view, quits on q (and on Esc, Ctrl+C, SIGTERM and
// SIGHUP), the terminal is left as it was found; the view fits the
// terminal's size and follows its changes, drawn in place; Ctrl+Z stops the
// song and gives the terminal back until the program is continued. The
// run's figures go to the test's log.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kViewWaitMs = 10'000;

// A terminal screen of the pty's size with enough of xterm's control (what
// ncurses sends for TERM=xterm) to tell where the view lands: it counts the
// lines scrolled off the top and the lines that wrapped at the right edge
// (with the deferred wrap of xterm and the Linux console).
struct Screen {
  int rows = 0, columns = 0;
  std::vector<std::string> lines;
  int row = 0, column = 0;
  bool wrap_pending = false;
  int scrolls = 0, wraps = 0;
  std::string sequence;  // an escape sequence not yet complete
  char last = ' ';       // the character written last, for a repeat

  Screen(int r, int c) : rows(r), columns(c), lines(r, std::string(c, ' ')) {}

  void LineFeed() {
    wrap_pending = false;
    if (row < rows - 1) {
      ++row;
      return;
    }
    ++scrolls;
    lines.erase(lines.begin());
    lines.push_back(std::string(columns, ' '));
  }

  void Control(const std::string& s) {
    const char final_byte = s.back();
    const std::string params = s.substr(2, s.size() - 3);
    if (!params.empty() && params[0] == '?') return;  // modes: the cursor shown or hidden
    const int n = params.empty() ? 0 : std::atoi(params.c_str());
    const int count = n > 0 ? n : 1;
    wrap_pending = false;
    std::string& line = lines[row];
    const auto from_cursor = [&](int k) { return std::min(k, columns - column); };
    switch (final_byte) {
      case 'd':  // to a row
        row = std::clamp(count - 1, 0, rows - 1);
        break;
      case 'G':  // to a column
        column = std::clamp(count - 1, 0, columns - 1);
        break;
      case 'P':  // characters deleted, the rest of the line drawn left
        line.erase(column, from_cursor(count));
        line.resize(columns, ' ');
        break;
      case '@':  // blanks inserted
        line.insert(column, from_cursor(count), ' ');
        line.resize(columns);
        break;
      case 'X':  // characters erased
        line.replace(column, from_cursor(count), from_cursor(count), ' ');
        break;
      case 'b':  // the last character repeated
        for (int k = 0; k < count; ++k) Put(last);
        break;
      case 'r':  // the scrolling region set: the cursor home
        row = column = 0;
        break;
      case 'A':
        row = std::max(0, row - count);
        break;
      case 'B':
        row = std::min(rows - 1, row + count);
        break;
      case 'C':
        column = std::min(columns - 1, column + count);
        break;
      case 'D':
        column = std::max(0, column - count);
        break;
      case 'H': {
        const size_t semicolon = params.find(';');
        row = std::clamp((n > 0 ? n : 1) - 1, 0, rows - 1);
        const int c =
            semicolon == std::string::npos ? 1 : std::atoi(params.c_str() + semicolon + 1);
        column = std::clamp((c > 0 ? c : 1) - 1, 0, columns - 1);
        break;
      }
      case 'K':
        if (n == 0) lines[row].replace(column, columns - column, columns - column, ' ');
        if (n == 2) lines[row] = std::string(columns, ' ');
        break;
      case 'J':
        if (n == 0) {
          lines[row].replace(column, columns - column, columns - column, ' ');
          for (int r = row + 1; r < rows; ++r) lines[r] = std::string(columns, ' ');
        }
        if (n == 2)
          for (std::string& l : lines) l = std::string(columns, ' ');
        break;
      default:
        break;
    }
  }

  void Put(char ch) {
    if (wrap_pending) {
      ++wraps;
      column = 0;
      LineFeed();
    }
    lines[row][column] = ch;
    last = ch;
    if (column == columns - 1)
      wrap_pending = true;
    else
      ++column;
  }

  void Feed(const std::string& bytes) {
    for (const char ch : bytes) {
      const auto b = static_cast<unsigned char>(ch);
      if (!sequence.empty()) {
        sequence.push_back(ch);
        // ESC and one byte, or ESC ( and a character set.
        const bool charset = sequence[1] == '(' || sequence[1] == ')';
        if (sequence.size() == 2 && ch != '[' && !charset) sequence.clear();
        if (sequence.size() == 3 && charset) sequence.clear();
        if (sequence.size() > 2 && b >= 0x40 && b <= 0x7E) {
          Control(sequence);
          sequence.clear();
        }
      } else if (b == 0x1B) {
        sequence.push_back(ch);
      } else if (b == '\r') {
        column = 0;
        wrap_pending = false;
      } else if (b == '\n') {
        LineFeed();
      } else if (b == '\b') {
        column = std::max(0, column - 1);
        wrap_pending = false;
      } else if (b >= 0x20 && (b < 0x80 || b >= 0xC0)) {  // not a UTF-8 continuation byte
        Put(b < 0x80 ? ch : '?');
      }
    }
  }

  // As xterm does: a cursor below the new last row takes the lines above it
  // up with it; what is right of the new width is cut off.
  void Resize(int r, int c) {
    if (row >= r) {
      const int up = row - r + 1;
      lines.erase(lines.begin(), lines.begin() + up);
      row -= up;
    }
    lines.resize(r, std::string(c, ' '));
    for (std::string& l : lines) l.resize(c, ' ');
    rows = r;
    columns = c;
    column = std::min(column, c - 1);
    wrap_pending = false;
  }

  int RowsInUse() const {
    int used = 0;
    for (const std::string& l : lines) used += l.find_first_not_of(' ') != std::string::npos;
    return used;
  }
  int RowsHolding(const std::string& text) const {
    int holding = 0;
    for (const std::string& l : lines) holding += l.find(text) != std::string::npos;
    return holding;
  }
  std::string Text() const {
    std::string t;
    for (const std::string& l : lines) t += l + "|\n";
    return t;
  }
};

// The song times the view showed ("m:ss.s / ..."), in seconds, from `from` on.
std::vector<double> TimesShown(const std::string& screen, size_t from) {
  const auto digit = [&](size_t i) {
    return i < screen.size() && screen[i] >= '0' && screen[i] <= '9';
  };
  std::vector<double> times;
  for (size_t at = screen.find(" / ", from); at != std::string::npos;
       at = screen.find(" / ", at + 1)) {
    // Backwards from " / ": one tenth, a point, two seconds' digits, a colon, minutes.
    if (at < 6 || !digit(at - 1) || screen[at - 2] != '.' || !digit(at - 3) || !digit(at - 4) ||
        screen[at - 5] != ':' || !digit(at - 6))
      continue;
    size_t minutes = at - 6;
    while (minutes > from && digit(minutes - 1)) --minutes;
    times.push_back(std::stoi(screen.substr(minutes, at - 5 - minutes)) * 60.0 +
                    std::stod(screen.substr(at - 4, 4)));
  }
  return times;
}

struct PtyRun {
  pid_t pid = -1;     // the stand-in for a shell, session leader of the pty
  pid_t player = -1;  // hscplay, known once its view is up
  int master = -1;
  std::string screen;   // everything the program wrote
  Screen view{25, 80};  // what a terminal shows of it
  // Each song time the view came to show, once the program had written
  // all it had (a redraw is then whole).
  std::vector<double> times;
};

void Take(PtyRun& run, const char* bytes, size_t count) {
  run.screen.append(bytes, count);
  run.view.Feed(std::string(bytes, count));
}

void NoteTime(PtyRun& run) {
  const std::vector<double> shown = TimesShown(run.view.Text(), 0);
  if (shown.size() == 1 && (run.times.empty() || run.times.back() != shown[0]))
    run.times.push_back(shown[0]);
}

bool MoreWaiting(int fd) {
  pollfd p = {fd, POLLIN, 0};
  return poll(&p, 1, 0) > 0;
}

// The times shown from the `from`th on.
std::vector<double> TimesSince(const PtyRun& run, size_t from) {
  return {run.times.begin() + static_cast<std::ptrdiff_t>(std::min(from, run.times.size())),
          run.times.end()};
}

// Like a shell with job control: hscplay runs in a process group of its own
// in the terminal's foreground, under a parent in the same session. (The
// kernel drops stop signals sent to an orphaned group, as the session
// leader's own group of forkpty would be.) The stand-in ends with the
// player's exit code, 128 + n for a player killed by signal n.
// `stop_ignored`: the player starts with SIGTSTP ignored.
PtyRun Start(const std::string& stats_path, winsize size = {25, 80, 0, 0},
             bool stop_ignored = false, const std::vector<std::string>& options = {}) {
  PtyRun run;
  run.view = Screen(size.ws_row, size.ws_col);
  termios cooked{};
  cfmakeraw(&cooked);
  cooked.c_lflag |= ICANON | ECHO | ISIG;
  cooked.c_oflag |= OPOST | ONLCR;
  cooked.c_iflag |= ICRNL;
  run.pid = forkpty(&run.master, nullptr, &cooked, &size);
  if (run.pid == 0) {
    alarm(60);
    const pid_t player = fork();
    if (player == 0) {
      setpgid(0, 0);
      signal(SIGTTOU, SIG_IGN);
      tcsetpgrp(STDIN_FILENO, getpid());
      signal(SIGTTOU, SIG_DFL);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      setenv("HSCPLAY_STATS", stats_path.c_str(), 1);
      setenv("TERM", "xterm", 1);  // its terminfo entry has the alternate screen
      for (int s : {SIGINT, SIGTERM, SIGHUP, SIGTSTP, SIGALRM}) signal(s, SIG_DFL);
      if (stop_ignored) signal(SIGTSTP, SIG_IGN);
      alarm(30);
      std::vector<char*> argv = {const_cast<char*>(HSCPLAY_PATH)};
      for (const std::string& option : options) argv.push_back(const_cast<char*>(option.c_str()));
      argv.push_back(const_cast<char*>(INTRO_SONG_PATH));
      argv.push_back(nullptr);
      execv(HSCPLAY_PATH, argv.data());
      _exit(127);
    }
    setpgid(player, player);
    int status = 0;
    while (waitpid(player, &status, 0) < 0 && errno == EINTR) {
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  }
  return run;
}

// Reads what the program writes until `done` holds or the time is up.
bool ReadUntil(PtyRun& run, const std::function<bool()>& done, int timeout_ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p = {run.master, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(std::min<int64_t>(left.count(), 20))) <= 0) continue;
    char buf[65536];
    const ssize_t n = read(run.master, buf, sizeof buf);
    if (n <= 0) return false;
    Take(run, buf, static_cast<size_t>(n));
    if (!MoreWaiting(run.master)) NoteTime(run);
  }
  return true;
}

// Reads what is there already, without waiting.
void Drain(PtyRun& run) {
  char buf[65536];
  ssize_t n;
  while (MoreWaiting(run.master) && (n = read(run.master, buf, sizeof buf)) > 0)
    Take(run, buf, static_cast<size_t>(n));
  NoteTime(run);
}

// Reads until `text` has appeared or the time is up.
bool WaitFor(PtyRun& run, const std::string& text, int timeout_ms) {
  return ReadUntil(
      run, [&] { return run.screen.find(text) != std::string::npos; }, timeout_ms);
}

// Reads for as long (the program runs on meanwhile).
void ReadFor(PtyRun& run, int ms) {
  ReadUntil(
      run, [] { return false; }, ms);
}

int Finish(PtyRun& run) {
  ReadUntil(
      run, [] { return false; }, 10'000);  // to the end of the output
  int status = 0;
  waitpid(run.pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Waits for the view and finds the player's pid: the terminal's foreground group.
bool WaitForView(PtyRun& run) {
  if (!WaitFor(run, "order 1/34", kViewWaitMs)) return false;
  run.player = tcgetpgrp(run.master);
  return run.player > 0 && run.player != run.pid;
}

bool Stopped(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(stat)), {});
  const size_t paren = text.rfind(')');
  return paren != std::string::npos && paren + 2 < text.size() && text[paren + 2] == 'T';
}

tcflag_t LineModes(int master) {
  termios t{};
  if (tcgetattr(master, &t) != 0) return ~tcflag_t{0};
  return t.c_lflag & (ICANON | ECHO);
}

bool CursorShownLast(const std::string& screen) {
  const size_t shown = screen.rfind("\x1b[?25h");
  return shown != std::string::npos &&
         (screen.rfind("\x1b[?25l") == std::string::npos || shown > screen.rfind("\x1b[?25l"));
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
    const std::string stats = (std::filesystem::temp_directory_path() /
                               ("hscplay_terminal_run_" + std::to_string(getpid()) + ".txt"))
                                  .string();
    PtyRun run = Start(stats);
    ASSERT_GT(run.pid, 0);
    ASSERT_TRUE(WaitFor(run, "\x1b[?25l", kViewWaitMs)) << c.name << ": no hidden cursor";
    ASSERT_TRUE(WaitForView(run)) << c.name << ": no view\n" << run.screen;
    EXPECT_EQ(LineModes(run.master), 0u) << c.name;
    // Let it play a while: the figures then cover steady playing.
    ReadFor(run, 1500);
    ASSERT_EQ(write(run.master, c.keys.data(), c.keys.size()), static_cast<ssize_t>(c.keys.size()));
    if (c.signal != 0) kill(run.player, c.signal);
    EXPECT_EQ(Finish(run), c.exit_code) << c.name;
    EXPECT_TRUE(CursorShownLast(run.screen)) << c.name << ": cursor hidden";
    EXPECT_EQ(LineModes(run.master), static_cast<tcflag_t>(ICANON | ECHO)) << c.name;
    close(run.master);
    std::ifstream figures(stats);
    const std::string text((std::istreambuf_iterator<char>(figures)), {});
    EXPECT_NE(text.find("start_to_first_sound_ms"), std::string::npos) << c.name;
    std::printf("[%s] %s", c.name, text.c_str());
    std::remove(stats.c_str());
  }
}

// The meters (Tab from the pattern view; the view's only one in too few
// rows for the pattern). Each step changes the terminal's size or types
// keys; then the view must
// show `rows_in_use` rows, once, and go on redrawing without a line scrolled
// or wrapped. A redraw on its way when the size changed may still wrap, as
// in any terminal: what counts begins with the first view of the new size.
TEST(TerminalRun, FitsTheViewToTheTerminalAndDrawsItInPlace) {
  struct Step {
    unsigned short rows, columns;
    std::string keys;
    int rows_in_use;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;  // the first: the size the program starts in
  } cases[] = {
      {"a small terminal", {{5, 20, "", 3}}},
      {"one row", {{1, 30, "", 1}}},
      {"shrunk, down to one line, grown again",
       {{24, 80, "\t", 12}, {5, 20, "", 3}, {2, 40, "", 2}, {1, 40, "", 1}, {24, 80, "", 12}}},
      {"p on the first file restarts it in the same place",
       {{24, 80, "\t", 12}, {24, 80, "p", 12}}},
  };
  for (const Case& c : cases) {
    const Step& first = c.steps.front();
    PtyRun run = Start("/dev/null", {first.rows, first.columns, 0, 0});
    ASSERT_GT(run.pid, 0);
    Screen& screen = run.view;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      const std::string where = std::string(c.name) + ", step " + std::to_string(i);
      if (i > 0 && (step.rows != screen.rows || step.columns != screen.columns)) {
        Drain(run);  // what was written before the change
        const winsize size = {step.rows, step.columns, 0, 0};
        ASSERT_EQ(ioctl(run.master, TIOCSWINSZ, &size), 0);  // the kernel sends SIGWINCH
        screen.Resize(step.rows, step.columns);
      }
      if (!step.keys.empty()) {
        ASSERT_EQ(write(run.master, step.keys.data(), step.keys.size()),
                  static_cast<ssize_t>(step.keys.size()));
      }
      // The view of this size: the rows it needs, one of them the time.
      const size_t from = run.times.size();
      const auto shown = [&] {
        return screen.RowsInUse() == step.rows_in_use && screen.RowsHolding(" / ") == 1 &&
               TimesSince(run, from).size() >= 2;
      };
      ASSERT_TRUE(ReadUntil(run, shown, kViewWaitMs)) << where << "\n" << screen.Text();
      if (i == 0) {
        EXPECT_EQ(screen.scrolls + screen.wraps, 0) << where << "\n" << screen.Text();
      }
      const int scrolls = screen.scrolls, wraps = screen.wraps;
      // A few redraws more, each showing a new time.
      const size_t redraws_from = run.times.size();
      ReadUntil(
          run, [&] { return TimesSince(run, redraws_from).size() >= 4; }, kViewWaitMs);
      EXPECT_EQ(screen.scrolls, scrolls) << where << "\n" << screen.Text();
      EXPECT_EQ(screen.wraps, wraps) << where << "\n" << screen.Text();
      EXPECT_EQ(screen.RowsInUse(), step.rows_in_use) << where << "\n" << screen.Text();
      EXPECT_EQ(screen.RowsHolding(" / "), 1) << where << "\n" << screen.Text();
      EXPECT_LE(screen.RowsHolding("song.hsc"), 1) << where << "\n" << screen.Text();
    }
    ASSERT_EQ(write(run.master, "q", 1), 1);
    EXPECT_EQ(Finish(run), 0) << c.name;
    close(run.master);
  }
}

// Stopped by Ctrl+Z or SIGTSTP, the program gives the terminal back (line
// mode, echo, the cursor) and its song stands; continued, it takes the
// terminal again and the song goes on from where it stood. SIGSTOP cannot be
// caught: the terminal stays as it was, but the song does not jump either.
TEST(TerminalRun, StopsTheSongAndGivesTheTerminalBackUntilContinued) {
  struct Case {
    const char* name;
    std::string keys;
    int signal;
    bool gives_terminal_back;
  } cases[] = {
      {"Ctrl+Z", "\x1a", 0, true},
      {"SIGTSTP", "", SIGTSTP, true},
      {"SIGSTOP", "", SIGSTOP, false},
  };
  constexpr int kStoppedMs = 2500;
  for (const Case& c : cases) {
    PtyRun run = Start("/dev/null");
    ASSERT_GT(run.pid, 0);
    ASSERT_TRUE(WaitForView(run)) << c.name << ": no view\n" << run.screen;
    ASSERT_TRUE(ReadUntil(
        run, [&] { return run.times.size() >= 3; }, kViewWaitMs));
    ASSERT_EQ(write(run.master, c.keys.data(), c.keys.size()), static_cast<ssize_t>(c.keys.size()));
    if (c.signal != 0) kill(run.player, c.signal);
    ASSERT_TRUE(ReadUntil(
        run, [&] { return Stopped(run.player); }, kViewWaitMs))
        << c.name << ": not stopped";
    Drain(run);  // all it wrote before it stopped
    const std::vector<double> before = run.times;
    const size_t stopped_at = run.screen.size();
    const size_t times_stopped_at = run.times.size();
    if (c.gives_terminal_back) {
      EXPECT_EQ(LineModes(run.master), static_cast<tcflag_t>(ICANON | ECHO)) << c.name;
      EXPECT_TRUE(CursorShownLast(run.screen)) << c.name;
    }
    ReadFor(run, kStoppedMs);  // the time it stands stopped
    ASSERT_EQ(kill(run.player, SIGCONT), 0);
    ASSERT_TRUE(ReadUntil(
        run, [&] { return TimesSince(run, times_stopped_at).size() >= 3; }, kViewWaitMs))
        << c.name << ": no view after continuing";
    const std::vector<double> after = TimesSince(run, times_stopped_at);
    EXPECT_LT(after.front() - before.back(), 1.0) << c.name << ": the song went on while stopped";
    EXPECT_GT(after.back(), after.front()) << c.name << ": the song does not go on";
    if (c.gives_terminal_back) {
      EXPECT_NE(run.screen.find("\x1b[?25l", stopped_at), std::string::npos) << c.name;
      EXPECT_EQ(LineModes(run.master), 0u) << c.name;
    }
    ASSERT_EQ(write(run.master, "q", 1), 1);
    EXPECT_EQ(Finish(run), 0) << c.name;
    EXPECT_TRUE(CursorShownLast(run.screen)) << c.name;
    EXPECT_EQ(LineModes(run.master), static_cast<tcflag_t>(ICANON | ECHO)) << c.name;
    close(run.master);
  }
}

// Started with SIGTSTP ignored, the program is not to be stopped: Ctrl+Z
// leaves the song, the terminal and the cursor as they are.
TEST(TerminalRun, CtrlZDoesNothingWhereStoppingWasIgnoredAtStart) {
  PtyRun run = Start("/dev/null", {25, 80, 0, 0}, true);
  ASSERT_GT(run.pid, 0);
  ASSERT_TRUE(WaitForView(run)) << run.screen;
  const size_t from = run.screen.size();
  const size_t times_from = run.times.size();
  ASSERT_EQ(write(run.master, "\x1a", 1), 1);
  ASSERT_TRUE(ReadUntil(
      run, [&] { return TimesSince(run, times_from).size() >= 5; }, kViewWaitMs));
  EXPECT_FALSE(Stopped(run.player));
  EXPECT_EQ(run.screen.find("\x1b[?25h", from), std::string::npos) << "the cursor was shown";
  EXPECT_EQ(LineModes(run.master), 0u);
  ASSERT_EQ(write(run.master, "q", 1), 1);
  EXPECT_EQ(Finish(run), 0);
  close(run.master);
}

// The alternate screen was entered and, last of all, left.
bool ScreenGivenBack(const std::string& screen) {
  const size_t entered = screen.find("\x1b[?1049h");
  const size_t left = screen.rfind("\x1b[?1049l");
  return entered != std::string::npos && left != std::string::npos && left > entered &&
         screen.find("\x1b[?1049h", left) == std::string::npos;
}

// Every way out gives the terminal back: its modes, the cursor and the
// screen it had, a crash of the program included.
TEST(TerminalRun, EveryWayOutGivesTheScreenBack) {
  struct Case {
    const char* name;
    std::string keys;
    int signal;
    int exit_code;
  } cases[] = {
      {"q", "q", 0, 0},
      {"Ctrl+C", "\x03", 0, 128 + SIGINT},
      {"SIGTERM", "", SIGTERM, 128 + SIGTERM},
      {"a crash", "", SIGSEGV, 128 + SIGSEGV},
      {"an abort", "", SIGABRT, 128 + SIGABRT},
  };
  for (const Case& c : cases) {
    PtyRun run = Start("/dev/null");
    ASSERT_GT(run.pid, 0);
    ASSERT_TRUE(WaitForView(run)) << c.name << ": no view\n" << run.screen;
    if (!c.keys.empty()) {
      ASSERT_EQ(write(run.master, c.keys.data(), c.keys.size()),
                static_cast<ssize_t>(c.keys.size()));
    }
    if (c.signal != 0) kill(run.player, c.signal);
    EXPECT_EQ(Finish(run), c.exit_code) << c.name;
    EXPECT_TRUE(ScreenGivenBack(run.screen)) << c.name;
    EXPECT_TRUE(CursorShownLast(run.screen)) << c.name;
    EXPECT_EQ(LineModes(run.master), static_cast<tcflag_t>(ICANON | ECHO)) << c.name;
    close(run.master);
  }
}

// The song time of the latest view (-1: none yet).
double LatestTime(const PtyRun& run) {
  return run.times.empty() ? -1 : run.times.back();
}

// --start and --mute live: the song starts where asked, the channel shows
// muted; ] and [ jump 5 s on and back, the song going on from there.
TEST(TerminalRun, StartsWhereAskedAndJumpsByTheKeys) {
  PtyRun run = Start("/dev/null", {25, 80, 0, 0}, false, {"--start", "100", "--mute", "2"});
  ASSERT_GT(run.pid, 0);
  ASSERT_TRUE(ReadUntil(
      run, [&] { return LatestTime(run) >= 0; }, kViewWaitMs));
  const double start = LatestTime(run);
  ASSERT_EQ(write(run.master, "\t", 1), 1);  // the meters
  EXPECT_GE(start, 100.0);
  EXPECT_LT(start, 105.0);
  // Channel 2's meter, and only it, marked.
  const auto muted_line = [&] {
    for (const std::string& line : run.view.lines)
      if (line.find(" muted") != std::string::npos) return line;
    return std::string();
  };
  ASSERT_TRUE(ReadUntil(
      run, [&] { return !muted_line().empty(); }, kViewWaitMs))
      << run.view.Text();
  EXPECT_EQ(muted_line().rfind("  2 ", 0), 0u) << run.view.Text();
  EXPECT_EQ(run.view.RowsHolding(" muted"), 1) << run.view.Text();
  const double before = LatestTime(run);
  ASSERT_EQ(write(run.master, "]", 1), 1);
  ASSERT_TRUE(ReadUntil(
      run, [&] { return LatestTime(run) >= before + 5.0; }, kViewWaitMs))
      << LatestTime(run);
  const double on = LatestTime(run);
  EXPECT_LT(on, before + 8.0);
  ASSERT_EQ(write(run.master, "[[", 2), 2);
  ASSERT_TRUE(ReadUntil(
      run, [&] { return LatestTime(run) <= on - 5.0; }, kViewWaitMs))
      << LatestTime(run);
  EXPECT_GT(LatestTime(run), on - 12.0);
  ASSERT_EQ(write(run.master, "q", 1), 1);
  EXPECT_EQ(Finish(run), 0);
  close(run.master);
}

// The line of `screen` that starts with `prefix`, or "".
std::string LineStarting(const Screen& screen, const std::string& prefix) {
  for (const std::string& line : screen.lines)
    if (line.rfind(prefix, 0) == 0) return line;
  return "";
}

// The number after `word` in `text` ("row 15" gives 15), -1 when absent.
int NumberAfter(const std::string& text, const std::string& word) {
  const size_t at = text.find(word);
  return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + word.size());
}

// The view opens on the pattern; paused, its middle row is the row of the
// position line and the order strip lights the pattern it names; ↑ browses
// away from the song and f follows it again; at 40 columns the channels
// that do not fit are marked.
TEST(TerminalRun, ThePatternViewFollowsTheSongAndBrowses) {
  for (const winsize size : {winsize{24, 80, 0, 0}, winsize{12, 40, 0, 0}}) {
    const std::string where = std::to_string(size.ws_col) + " columns";
    PtyRun run = Start("/dev/null", size);
    ASSERT_GT(run.pid, 0);
    Screen& screen = run.view;
    ASSERT_TRUE(ReadUntil(
        run, [&] { return screen.RowsHolding(" / ") == 1; }, kViewWaitMs))
        << where;
    ASSERT_EQ(write(run.master, " ", 1), 1);
    const auto paused_pattern = [&] {
      return screen.RowsHolding("orders ") == 1 && screen.RowsHolding("[paused]") == 1;
    };
    // A whole redraw of the paused song: down to its last line, the pattern
    // view's keys, and nothing more on its way.
    const auto drawn = [&] {
      return paused_pattern() && screen.RowsHolding("tab view") == 1 && !MoreWaiting(run.master);
    };
    ASSERT_TRUE(ReadUntil(run, drawn, kViewWaitMs)) << where << screen.Text();
    const std::string header = LineStarting(screen, "   |1");
    EXPECT_EQ(header.find(">>") != std::string::npos, size.ws_col < 80) << screen.Text();
    const std::string playing = LineStarting(screen, ">");
    ASSERT_FALSE(playing.empty()) << screen.Text();
    if (size.ws_col >= 80) {
      const std::string time = screen.lines[1];
      EXPECT_EQ(std::atoi(playing.c_str() + 1), NumberAfter(time, "row ")) << screen.Text();
      const std::string strip = LineStarting(screen, "orders ");
      EXPECT_EQ(NumberAfter(strip, "["), NumberAfter(time, "pattern ")) << screen.Text();
    }
    ASSERT_EQ(write(run.master, "\x1b[A", 3), 3);
    ASSERT_TRUE(ReadUntil(
        run, [&] { return screen.RowsHolding("browsing ") == 1; }, kViewWaitMs))
        << where << screen.Text();
    ASSERT_EQ(write(run.master, "f", 1), 1);
    ASSERT_TRUE(ReadUntil(
        run, [&] { return screen.RowsHolding("browsing ") == 0; }, kViewWaitMs))
        << where << screen.Text();
    ASSERT_EQ(write(run.master, "q", 1), 1);
    EXPECT_EQ(Finish(run), 0) << where;
    close(run.master);
  }
}

}  // namespace
