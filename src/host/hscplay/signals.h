// SPDX-License-Identifier: GPL-2.0-or-later
// SIGINT, SIGTERM and SIGHUP as a request to stop: the player finishes what
// it writes, puts the terminal back and ends with 128 + the signal's number.
// A signal ignored when the program started stays ignored (nohup). SIGXFSZ
// is ignored: a write past the file-size limit fails as on a full disk.
//
// While playing aloud, SIGTSTP, SIGCONT and SIGWINCH are noted for the live
// loop, which stops the song and gives the terminal back before it stops,
// takes it again once continued, and fits the view to a new size. The
// handlers only note the signal: the work is the loop's.
#pragma once

namespace hscplay {

void InstallStopSignals();
// The signal that asked to stop, 0 for none.
int StopSignal();

// SIGTSTP (unless ignored at start), SIGCONT and SIGWINCH, as notes.
void InstallLiveSignals();
// Each true once per arrival of its signal (several arrivals may make one).
bool TakeStopRequest();
bool TakeContinued();
bool TakeResized();
// False when SIGTSTP was ignored at start: nothing then stops the program
// (whoever started it that way could not continue it).
bool StopAllowed();
// Stops the program as SIGTSTP's default action does and returns once it is
// continued; at once when stopping is not allowed.
void StopProgram();

}  // namespace hscplay
