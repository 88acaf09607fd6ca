// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal while the view is up, through ncurses: the alternate screen,
// keys one at a time without echo, the cursor hidden, colour where the
// terminal has it; and always put back as it was, whatever the way out.
#pragma once

#include <vector>

#include "host/hscplay/tracker_view.h"

namespace hscplay {

// Takes standard output (a terminal that TERM names) for the view: its
// alternate screen, and the keys of standard input when that is a terminal
// too. Ctrl+C, Ctrl+Z and Ctrl+\ arrive as keys, not signals: Ctrl+C quits
// even where SIGINT was ignored at start, and Ctrl+Z stops the program only
// after the terminal was given back. Colour when `colour_wanted` and the
// terminal has eight colours or more. Registers the restore to run at exit
// too. False when there is no view (standard output no terminal, or one
// ncurses does not know): then nothing is changed and no keys come. Once
// given back (TerminalRestore), takes the terminal again as it was.
bool TerminalEnter(bool colour_wanted);
// Echo, line mode, cursor and the screen back as they were; harmless when
// not entered. A crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) puts them
// back too before the program ends as the signal's default does.
void TerminalRestore();
// The terminal again after the program was stopped by a signal it could
// not catch (a shell puts its own modes back meanwhile): modes, cursor and
// the whole screen redrawn; harmless when not entered.
void TerminalRetake();
// Whether the view is drawn in colour.
bool TerminalColour();

struct TerminalSize {
  int rows;
  int columns;
};
// The screen's size; 24 rows of 80 columns without a view.
TerminalSize TerminalSizeNow();
// The next key's getch code without waiting, -1 when none; kTerminalResized
// when the terminal changed its size (TerminalSizeNow has the new one).
int TerminalReadKey();
extern const int kTerminalResized;
// The screen made of `lines`, in place of the one before.
void TerminalDraw(const std::vector<ScreenLine>& lines);

}  // namespace hscplay
