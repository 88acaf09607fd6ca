// Raw mode and its undoing.
#include "host/hscplay/terminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

#include "host/output/output_file.h"

namespace hscplay {
namespace {

constexpr const char* kHideCursor = "\x1b[?25l";
constexpr const char* kShowCursor = "\x1b[?25h";
constexpr TerminalSize kUnknownSize = {24, 80};

struct TerminalState {
  bool entered;
  bool restore_registered;
  termios saved;
};
TerminalState g_terminal;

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
  if (::isatty(STDOUT_FILENO)) WriteAll(STDOUT_FILENO, kHideCursor);
  return true;
}

void TerminalRestore() {
  if (!g_terminal.entered) return;
  g_terminal.entered = false;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &g_terminal.saved);
  if (::isatty(STDOUT_FILENO)) WriteAll(STDOUT_FILENO, kShowCursor);
}

void TerminalRetake() {
  if (!g_terminal.entered) return;
  SetRaw();
  if (::isatty(STDOUT_FILENO)) WriteAll(STDOUT_FILENO, kHideCursor);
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
