// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal while the view is up: keys one at a time without echo, the
// cursor hidden; and always put back as it was, whatever the way out.
#pragma once

#include <cstddef>
#include <string>

namespace hscplay {

// Raw keys on standard input (when it is a terminal), and on standard output
// (a terminal) the alternate screen, its cursor at the top and hidden. Ctrl+C, Ctrl+Z and
// Ctrl+\ arrive as bytes, not signals: Ctrl+C quits even where SIGINT was ignored at start, and
// Ctrl+Z stops the program only after the terminal was given back. Registers the restore to run at
// exit too. False when standard input is no terminal (then nothing is changed and no keys come).
bool TerminalEnter();
// Echo, line mode, cursor and the screen back as they were; harmless when
// not entered. A crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) puts them
// back too before the program ends as the signal's default does.
void TerminalRestore();
// The alternate screen left for a message that must stay, and taken again
// (cleared, the cursor at the top).
void TerminalScreenAside();
void TerminalScreenBack();
// The colours the terminfo entry gives the terminal (0: none, or unknown).
int TerminalColours();
// Raw keys and the hidden cursor again while entered, after the program
// was stopped by a signal it could not catch (a shell puts its own modes
// back meanwhile); harmless when not entered.
void TerminalRetake();

struct TerminalSize {
  int rows;
  int columns;
};
// Standard output's size; 24 rows of 80 columns when it does not say.
TerminalSize TerminalSizeNow();
// Bytes waiting on standard input, without blocking (0 when none).
size_t TerminalReadKeys(char* bytes, size_t capacity);
// Everything written, or false.
bool WriteAll(int fd, const std::string& text);

}  // namespace hscplay
