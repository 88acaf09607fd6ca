// SPDX-License-Identifier: GPL-2.0-or-later
// The live run: the product as people see it. A window at 4:3, the music
// through the audio device, the emulated clock held to the wall clock, the
// window's keys on the emulated keyboard, and at the end the text screen left
// in the terminal.
#pragma once

#include "host/run/options.h"

namespace host {

// Runs the whole program live and does not return once the window is open
// (the program ends through pc::Terminate). Returns 1 when there is no
// display, having said so on stderr and written nothing anywhere else.
int RunLive(const Options& options);

}  // namespace host
