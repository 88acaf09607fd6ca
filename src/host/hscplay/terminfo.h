// SPDX-License-Identifier: GPL-2.0-or-later
// What the terminal's terminfo entry (ncurses' terminfo library) says about
// it: how to enter and leave the alternate screen, and how many colours it
// has.
#pragma once

#include <string>

namespace hscplay {

struct TerminalTraits {
  std::string enter_screen;  // smcup; empty when it has none
  std::string leave_screen;  // rmcup
  int colours = 0;
};

// The entry for `term` (TERM); all empty for none, or a terminal unknown.
TerminalTraits TraitsOf(const char* term);

}  // namespace hscplay
