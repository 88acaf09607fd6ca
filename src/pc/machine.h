// SPDX-License-Identifier: GPL-2.0-or-later
// The rest of the emulated PC: the console, the heap, the coprocessor and
// the run's end of the machine's contract (pc/contract/machine.h), and what
// the host adds to them.
#pragma once

#include <cstdint>

#include "pc/contract/machine.h"
#include "pc/emulated_side.h"

namespace pc {

// Whether a write to standard output has failed since the program started.
bool ConsoleWriteFailed();

// The run-time error the program is ending with, for the exit hooks; 0: none.
uint16_t RunErrorRaised();

// A break request (SIGINT, SIGTERM, SIGHUP, Ctrl+C in the window) ends the
// program with exit code 255 and no message at the next safe point
// (CheckBreak). Safe from a signal handler and from any thread. A signal
// that was ignored when the program started stays ignored; one that was
// blocked is taken too.
void RequestBreak();
void InstallBreakHandlers();

// Every device at power-on: clock at 0 with no timer handler, VGA in text
// mode with the default palette, keyboard, AdLib card, DOS handles closed,
// and every test seam disarmed (program start; tests). The one reset of the
// machine's state; what the host attached (pc/host_hooks.h) stays.
void ResetMachine();

}  // namespace pc
