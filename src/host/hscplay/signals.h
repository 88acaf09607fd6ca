// SPDX-License-Identifier: GPL-2.0-or-later
// SIGINT, SIGTERM and SIGHUP as a request to stop: the player finishes what
// it writes, puts the terminal back and ends with 128 + the signal's number.
// A signal ignored when the program started stays ignored (nohup). SIGXFSZ
// is ignored: a write past the file-size limit fails as on a full disk.
//
// While playing aloud, SIGTSTP and SIGCONT are noted for the live loop,
// which stops the song and gives the terminal back before it stops, and
// takes it again once continued. The handlers only note the signal: the
// work is the loop's. SIGWINCH is left to ncurses, which reports a new size
// as a key.
#pragma once

namespace hscplay {

void InstallStopSignals();
// The signal that asked to stop, 0 for none.
int StopSignal();

// SIGTSTP (unless ignored at start) and SIGCONT, as notes; before the
// terminal is taken, so that ncurses leaves them to the program.
void InstallLiveSignals();
// Each true once per arrival of its signal (several arrivals may make one).
bool TakeStopRequest();
bool TakeContinued();
// False when SIGTSTP was ignored at start: nothing then stops the program
// (whoever started it that way could not continue it).
bool StopAllowed();
// Stops the program as SIGTSTP's default action does and returns once it is
// continued; at once when stopping is not allowed.
void StopProgram();

}  // namespace hscplay
