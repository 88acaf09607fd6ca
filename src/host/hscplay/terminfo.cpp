// SPDX-License-Identifier: GPL-2.0-or-later
// The terminfo entry, read through ncurses. term.h defines macros named
// after every capability (lines, columns, ...): it stays in this file.
#include "host/hscplay/terminfo.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

namespace hscplay {
namespace {

std::string StringCapability(const char* name) {
  char* value = ::tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return "";
  return value;
}

}  // namespace

TerminalTraits TraitsOf(const char* term) {
  TerminalTraits traits;
  if (term == nullptr || *term == '\0') return traits;
  int error = 0;
  if (::setupterm(const_cast<char*>(term), STDOUT_FILENO, &error) != OK) return traits;
  traits.enter_screen = StringCapability("smcup");
  traits.leave_screen = StringCapability("rmcup");
  const int colours = ::tigetnum(const_cast<char*>("colors"));
  traits.colours = colours > 0 ? colours : 0;
  ::del_curterm(cur_term);
  return traits;
}

}  // namespace hscplay
