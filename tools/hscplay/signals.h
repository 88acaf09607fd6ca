// SIGINT, SIGTERM and SIGHUP as a request to stop: the player finishes what
// it writes, puts the terminal back and ends with 128 + the signal's number.
// A signal ignored when the program started stays ignored (nohup). SIGXFSZ
// is ignored: a write past the file-size limit fails as on a full disk.
#pragma once

namespace hscplay {

void InstallStopSignals();
// The signal that asked to stop, 0 for none.
int StopSignal();

}  // namespace hscplay
