// SPDX-License-Identifier: GPL-2.0-or-later
// hscplay in tmux's pseudo-terminals of 80×24, 132×50 and 40×12, held at a
// fixed song time (--start with --paused) in the pattern view it opens on:
// the screen as tmux shows it, attributes included, equals its checked-in
// fixture, in colour and (NO_COLOR) without. With HSCPLAY_WRITE_FIXTURES=1
// the test writes the fixtures anew from the settled screens.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "support/file_contents.h"

namespace {

constexpr int kWaitMs = 10'000;
// The song time held: order entry 6 (pattern 13), row 10.
constexpr const char* kStart = "30";

#ifdef TMUX_PATH
struct Ran {
  int exit_code = -1;
  std::string out;
};

// tmux with `args` on the test's own server socket.
Ran Tmux(const std::string& socket, const std::vector<std::string>& args) {
  int out[2];
  if (pipe(out) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    // What tmux says of a server already gone is no matter here.
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDERR_FILENO);
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv = {const_cast<char*>(TMUX_PATH), const_cast<char*>("-S"),
                               const_cast<char*>(socket.c_str()), const_cast<char*>("-f"),
                               const_cast<char*>("/dev/null")};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(TMUX_PATH, argv.data());
    _exit(127);
  }
  close(out[1]);
  Ran ran;
  char buf[4096];
  ssize_t n;
  while ((n = read(out[0], buf, sizeof buf)) > 0) ran.out.append(buf, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ran.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return ran;
}

// tmux's SGR sequences in one form: where tmux puts them depends on what
// the cells held before (a cell written blank or never written), not on
// what they show. Each run of characters gets the SGR codes in force for it
// (sorted; none for the default), and a line ends with a reset when a code
// is in force; trailing blanks without one are dropped.
std::string Canonical(const std::string& capture) {
  std::string out;
  std::set<int> codes;
  std::string line;
  std::set<int> line_codes;  // in force at the end of `line`
  size_t line_end = 0;       // past its last character that shows
  const auto code_text = [](const std::set<int>& c) {
    std::string t = "\x1b[";
    for (int k : c) t += (t.size() > 2 ? ";" : "") + std::to_string(k);
    return t + "m";
  };
  for (size_t i = 0; i < capture.size(); ++i) {
    const char ch = capture[i];
    if (ch == '\x1b' && i + 1 < capture.size() && capture[i + 1] == '[') {
      const size_t end = capture.find('m', i);
      if (end == std::string::npos) break;
      std::string params = capture.substr(i + 2, end - i - 2);
      if (params.empty()) params = "0";
      for (size_t from = 0; from <= params.size();) {
        size_t semi = params.find(';', from);
        if (semi == std::string::npos) semi = params.size();
        const int k = std::atoi(params.substr(from, semi - from).c_str());
        if (k == 0) codes.clear();
        if (k == 39) std::erase_if(codes, [](int c) { return c >= 30 && c <= 37; });
        if (k == 49) std::erase_if(codes, [](int c) { return c >= 40 && c <= 47; });
        if (k != 0 && k != 39 && k != 49) codes.insert(k);
        from = semi + 1;
      }
      i = end;
      continue;
    }
    if (ch == '\n') {
      out += line.substr(0, line_end) + (line_codes.empty() ? "" : "\x1b[0m") + "\n";
      line.clear();
      line_codes.clear();
      line_end = 0;
      continue;
    }
    if (codes != line_codes) {
      if (!line_codes.empty()) line += "\x1b[0m";
      if (!codes.empty()) line += code_text(codes);
      line_codes = codes;
    }
    line += ch;
    if (ch != ' ' || !codes.empty()) line_end = line.size();
  }
  return out;
}

// The pane as text, with its attributes (in one form) or without.
std::string Capture(const std::string& socket, bool attributes) {
  std::vector<std::string> args = {"capture-pane", "-p"};
  if (attributes) args.push_back("-e");
  const std::string text = Tmux(socket, args).out;
  return attributes ? Canonical(text) : text;
}

// Captures until `done` holds for one or the time is up; the last capture.
bool CaptureUntil(const std::string& socket, bool attributes,
                  const std::function<bool(const std::string&)>& done, std::string& screen) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  do {
    screen = Capture(socket, attributes);
    if (done(screen)) return true;
  } while (std::chrono::steady_clock::now() < until);
  return false;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
    lines.push_back(text.substr(from, at - from));
  return lines;
}

int NumberAfter(const std::string& text, const std::string& word) {
  const size_t at = text.find(word);
  return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + word.size());
}

// The pattern view, paused, whole, its levels at rest: what the fixtures show.
bool Settled(const std::string& plain) {
  const std::vector<std::string> lines = Lines(plain);
  return lines.size() > 4 && lines[1].find("[paused]") != std::string::npos &&
         lines[2].rfind("orders ", 0) == 0 && lines[3].find('#') == std::string::npos &&
         plain.find("tab view") != std::string::npos;
}

#endif

TEST(ViewCapture, PausedPatternViewsEqualTheirFixtures) {
  struct Case {
    int columns, rows;
    bool colour;
  } cases[] = {
      {80, 24, false}, {80, 24, true},  {132, 50, false},
      {132, 50, true}, {40, 12, false}, {40, 12, true},
  };
#ifndef TMUX_PATH
  GTEST_SKIP() << "no tmux (scripts/deps.sh installs it)";
#else
  const bool write = std::getenv("HSCPLAY_WRITE_FIXTURES") != nullptr;
  const std::string socket = (std::filesystem::temp_directory_path() /
                              ("hscplay_capture_" + std::to_string(getpid()) + ".sock"))
                                 .string();
  for (const Case& c : cases) {
    const std::string name = "capture_" + std::to_string(c.columns) + "x" + std::to_string(c.rows) +
                             (c.colour ? "_colour" : "");
    SCOPED_TRACE(name);
    const std::string command = std::string("exec env SDL_AUDIODRIVER=dummy TERM=screen ") +
                                (c.colour ? "" : "NO_COLOR=1 ") + HSCPLAY_PATH +
                                " --paused --start " + kStart + " song.hsc";
    // The module named from its own folder: the screens hold no checkout's path.
    const std::string folder = std::filesystem::path(INTRO_SONG_PATH).parent_path().string();
    ASSERT_EQ(Tmux(socket, {"new-session", "-d", "-c", folder, "-x", std::to_string(c.columns),
                            "-y", std::to_string(c.rows), command})
                  .exit_code,
              0);
    std::string screen;
    EXPECT_TRUE(CaptureUntil(
        socket, false, [](const std::string& s) { return s.find("[paused]") != std::string::npos; },
        screen))
        << screen;
    // The view, whole and at rest (then, with attributes, its fixture).
    const std::string path = std::string(HSCPLAY_FIXTURES) + "/" + name + ".txt";
    EXPECT_TRUE(CaptureUntil(socket, false, Settled, screen)) << screen;
    const std::string plain = screen;
    if (write) std::ofstream(path, std::ios::binary) << Capture(socket, true);
    const std::string fixture = test_support::FileText(path);
    CaptureUntil(
        socket, true, [&](const std::string& s) { return s == fixture; }, screen);
    EXPECT_EQ(screen, fixture);
    // What the fixture must show: the highlighted row is the position line's
    // row, the lit order entry its pattern; at 40 columns the channels that
    // do not fit are marked.
    const std::vector<std::string> lines = Lines(plain);
    ASSERT_GT(lines.size(), 4u) << plain;
    int marked_row = -1;
    for (const std::string& line : lines)
      if (line.rfind('>', 0) == 0) marked_row = std::atoi(line.c_str() + 1);
    if (c.columns >= 80) {
      EXPECT_EQ(marked_row, NumberAfter(lines[1], "row ")) << plain;
      EXPECT_EQ(NumberAfter(lines[2], "["), NumberAfter(lines[1], "pattern ")) << plain;
    } else {
      EXPECT_EQ(marked_row, 10) << plain;
    }
    EXPECT_EQ(lines[3].find(">>") != std::string::npos, c.columns < 80) << plain;
    Tmux(socket, {"send-keys", "q"});
    // q ends the program and with it the session and the server.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (Tmux(socket, {"has-session"}).exit_code == 0 &&
           std::chrono::steady_clock::now() < until) {
    }
    EXPECT_NE(Tmux(socket, {"has-session"}).exit_code, 0) << "q did not end the program";
    Tmux(socket, {"kill-server"});
  }
  std::filesystem::remove(socket);
#endif
}

}  // namespace
