// SPDX-License-Identifier: GPL-2.0-or-later
// The screen through ncurses and its undoing.
#include "host/hscplay/terminal.h"

// ncurses' functions as functions: its macros (erase, move, ...) would
// clash with the standard library's members.
#define NCURSES_NOMACROS
#include <curses.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace hscplay {
namespace {

// A crash: the terminal put back from the signal handler, then the default.
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// How long an Esc waits for the rest of a key's sequence before it is the
// Esc key.
constexpr int kEscDelayMs = 50;
constexpr TerminalSize kNoViewSize = {24, 80};

// The colour pairs of the tones, and of the lit order entry.
enum Pair : short { kHeadingPair = 1, kCurrentRowPair, kLitPair, kOrderPair };

struct TerminalState {
  SCREEN* screen;
  FILE* keys_from;  // /dev/null when standard input is no terminal
  bool entered;     // the screen is up (not given back by endwin)
  bool colour;
  bool restore_registered;
  bool crash_handlers;
};
TerminalState g_terminal;

void OnCrash(int signal) {
  if (g_terminal.entered) {
    g_terminal.entered = false;
    endwin();
  }
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void InstallCrashHandlers() {
  if (g_terminal.crash_handlers) return;
  g_terminal.crash_handlers = true;
  for (int s : kFatalSignals) {
    struct sigaction action {};
    action.sa_handler = OnCrash;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(s, &action, nullptr);
  }
}

// The sequences of both cursor modes, whichever the terminal sends: a
// terminal that ignores the keypad mode sends the ESC [ forms.
void DefineCursorKeys() {
  struct {
    const char* sequence;
    int code;
  } const keys[] = {
      {"\x1b[A", KEY_UP},     {"\x1b[B", KEY_DOWN},   {"\x1b[C", KEY_RIGHT}, {"\x1b[D", KEY_LEFT},
      {"\x1bOA", KEY_UP},     {"\x1bOB", KEY_DOWN},   {"\x1bOC", KEY_RIGHT}, {"\x1bOD", KEY_LEFT},
      {"\x1b[H", KEY_HOME},   {"\x1b[F", KEY_END},    {"\x1bOH", KEY_HOME},  {"\x1bOF", KEY_END},
      {"\x1b[1~", KEY_HOME},  {"\x1b[7~", KEY_HOME},  {"\x1b[4~", KEY_END},  {"\x1b[8~", KEY_END},
      {"\x1b[5~", KEY_PPAGE}, {"\x1b[6~", KEY_NPAGE},
  };
  for (const auto& k : keys) define_key(k.sequence, k.code);
}

void SetUpColour(bool wanted) {
  g_terminal.colour = false;
  if (!wanted || !has_colors() || start_color() != OK || COLORS < 8) return;
  use_default_colors();
  init_pair(kHeadingPair, COLOR_CYAN, -1);
  init_pair(kCurrentRowPair, COLOR_BLACK, COLOR_CYAN);
  init_pair(kLitPair, COLOR_YELLOW, -1);
  init_pair(kOrderPair, COLOR_BLACK, COLOR_YELLOW);
  g_terminal.colour = true;
}

attr_t ToneAttributes(Tone tone) {
  const bool c = g_terminal.colour;
  switch (tone) {
    case Tone::kPlain:
      break;
    case Tone::kHeading:
      return c ? COLOR_PAIR(kHeadingPair) | A_BOLD : A_BOLD;
    case Tone::kCurrentRow:
      return c ? COLOR_PAIR(kCurrentRowPair) : A_REVERSE;
    case Tone::kLit:
      return c ? COLOR_PAIR(kLitPair) | A_BOLD : A_BOLD;
  }
  return A_NORMAL;
}

attr_t OrderEntryAttributes() {
  return g_terminal.colour ? COLOR_PAIR(kOrderPair) | A_BOLD : A_REVERSE;
}

// The line's characters in the terminal's character set; what it cannot
// show a "?" (a line holds only printable characters and whole UTF-8 ones).
std::wstring Wide(const std::string& text) {
  std::wstring wide;
  std::mbstate_t state{};
  for (size_t i = 0; i < text.size();) {
    wchar_t c = 0;
    const size_t n = std::mbrtowc(&c, text.data() + i, text.size() - i, &state);
    if (n == 0 || n > text.size() - i) {
      wide.push_back(L'?');
      state = {};
      ++i;
      continue;
    }
    wide.push_back(c);
    i += n;
  }
  return wide;
}

void Put(const std::string& text, attr_t attributes) {
  if (text.empty()) return;
  attrset(attributes);
  addwstr(Wide(text).c_str());
}

}  // namespace

const int kTerminalResized = KEY_RESIZE;

bool TerminalEnter(bool colour_wanted) {
  if (g_terminal.screen != nullptr) {
    if (!g_terminal.entered) {
      g_terminal.entered = true;
      clearok(curscr, TRUE);
      refresh();
    }
    return true;
  }
  const char* term = std::getenv("TERM");
  if (!::isatty(STDOUT_FILENO) || term == nullptr || *term == '\0') return false;
  const bool keys = ::isatty(STDIN_FILENO);
  g_terminal.keys_from = keys ? stdin : std::fopen("/dev/null", "r");
  if (g_terminal.keys_from == nullptr) return false;
  g_terminal.screen = newterm(term, stdout, g_terminal.keys_from);
  if (g_terminal.screen == nullptr) {
    if (!keys) std::fclose(g_terminal.keys_from);
    return false;
  }
  g_terminal.entered = true;
  if (!g_terminal.restore_registered) {
    g_terminal.restore_registered = true;
    std::atexit(TerminalRestore);
  }
  InstallCrashHandlers();
  raw();
  noecho();
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  set_escdelay(kEscDelayMs);
  curs_set(0);
  DefineCursorKeys();
  SetUpColour(colour_wanted);
  erase();
  refresh();
  return true;
}

void TerminalRestore() {
  if (!g_terminal.entered) return;
  g_terminal.entered = false;
  endwin();
}

void TerminalRetake() {
  if (!g_terminal.entered) return;
  endwin();
  clearok(curscr, TRUE);
  refresh();
}

bool TerminalColour() {
  return g_terminal.colour;
}

TerminalSize TerminalSizeNow() {
  if (g_terminal.screen == nullptr) return kNoViewSize;
  int rows = 0, columns = 0;
  getmaxyx(stdscr, rows, columns);
  return {rows, columns};
}

int TerminalReadKey() {
  if (!g_terminal.entered) return -1;
  const int code = getch();
  // The terminal has cut or moved what it showed: all of it drawn anew.
  if (code == KEY_RESIZE) clearok(curscr, TRUE);
  return code == ERR ? -1 : code;
}

void TerminalDraw(const std::vector<ScreenLine>& lines) {
  if (!g_terminal.entered) return;
  erase();
  int y = 0;
  for (const ScreenLine& line : lines) {
    if (move(y++, 0) != OK) break;
    const attr_t tone = ToneAttributes(line.tone);
    const std::string& t = line.text;
    if (line.lit_to > line.lit_from && line.lit_to <= t.size()) {
      Put(t.substr(0, line.lit_from), tone);
      Put(t.substr(line.lit_from, line.lit_to - line.lit_from), OrderEntryAttributes());
      Put(t.substr(line.lit_to), tone);
    } else {
      Put(t, tone);
    }
  }
  attrset(A_NORMAL);
  refresh();
}

}  // namespace hscplay
