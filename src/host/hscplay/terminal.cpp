// SPDX-License-Identifier: GPL-2.0-or-later
// Raw mode and its undoing.
#include "host/hscplay/terminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "host/hscplay/terminfo.h"
#include "host/output/output_file.h"

namespace hscplay {
namespace {

constexpr const char* kHideCursor = "\x1b[?25l";
constexpr const char* kShowCursor = "\x1b[?25h";
constexpr TerminalSize kUnknownSize = {24, 80};

constexpr const char* kHome = "\x1b[H";
// A crash: the terminal put back from the signal handler, then the default.
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

struct TerminalState {
  bool entered;
  bool restore_registered;
  bool crash_handlers;
  bool on_screen;  // the alternate screen is up
  termios saved;
  TerminalTraits traits;
  // For the crash handler, which may only write: the cursor shown and the
  // alternate screen left, as one string.
  char leave_text[128];
  size_t leave_bytes;
};
TerminalState g_terminal;

void EnterScreen() {
  if (g_terminal.on_screen || g_terminal.traits.enter_screen.empty()) return;
  WriteAll(STDOUT_FILENO, g_terminal.traits.enter_screen + kHome);
  g_terminal.on_screen = true;
}

void LeaveScreen() {
  if (!g_terminal.on_screen) return;
  WriteAll(STDOUT_FILENO, g_terminal.traits.leave_screen);
  g_terminal.on_screen = false;
}

void OnCrash(int signal) {
  if (g_terminal.entered) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &g_terminal.saved);
    if (::write(STDOUT_FILENO, g_terminal.leave_text, g_terminal.leave_bytes) < 0) {
    }
  }
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void InstallCrashHandlers() {
  if (g_terminal.crash_handlers) return;
  g_terminal.crash_handlers = true;
  const std::string leave = std::string(kShowCursor) + g_terminal.traits.leave_screen;
  g_terminal.leave_bytes = std::min(leave.size(), sizeof g_terminal.leave_text);
  std::memcpy(g_terminal.leave_text, leave.data(), g_terminal.leave_bytes);
  for (int s : kFatalSignals) {
    struct sigaction action {};
    action.sa_handler = OnCrash;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(s, &action, nullptr);
  }
}

// Keys one at a time without echo, Ctrl+C, Ctrl+Z and Ctrl+\ as bytes: from
// the modes saved on entering.
bool SetRaw() {
  termios raw = g_terminal.saved;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG));
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  return ::tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
}

}  // namespace

bool WriteAll(int fd, const std::string& text) {
  return host::WriteAll(fd, text.data(), text.size()) == 0;
}

bool TerminalEnter() {
  if (g_terminal.entered) return true;
  if (!::isatty(STDIN_FILENO) || ::tcgetattr(STDIN_FILENO, &g_terminal.saved) != 0) return false;
  if (!SetRaw()) return false;
  g_terminal.entered = true;
  if (!g_terminal.restore_registered) {
    g_terminal.restore_registered = true;
    std::atexit(TerminalRestore);
  }
  if (::isatty(STDOUT_FILENO)) {
    if (g_terminal.traits.enter_screen.empty() && g_terminal.traits.colours == 0)
      g_terminal.traits = TraitsOf(std::getenv("TERM"));
    InstallCrashHandlers();
    EnterScreen();
    WriteAll(STDOUT_FILENO, kHideCursor);
  }
  return true;
}

void TerminalRestore() {
  if (!g_terminal.entered) return;
  g_terminal.entered = false;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &g_terminal.saved);
  if (::isatty(STDOUT_FILENO)) WriteAll(STDOUT_FILENO, kShowCursor);
  LeaveScreen();
}

void TerminalRetake() {
  if (!g_terminal.entered) return;
  SetRaw();
  if (::isatty(STDOUT_FILENO)) WriteAll(STDOUT_FILENO, kHideCursor);
}

void TerminalScreenAside() {
  LeaveScreen();
}

void TerminalScreenBack() {
  if (g_terminal.entered) EnterScreen();
}

int TerminalColours() {
  return g_terminal.traits.colours;
}

TerminalSize TerminalSizeNow() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
    return kUnknownSize;
  return {size.ws_row, size.ws_col};
}

size_t TerminalReadKeys(char* bytes, size_t capacity) {
  if (!g_terminal.entered) return 0;
  const ssize_t n = ::read(STDIN_FILENO, bytes, capacity);
  return n > 0 ? static_cast<size_t>(n) : 0;
}

}  // namespace hscplay
