// SPDX-License-Identifier: GPL-2.0-or-later
// The headless run: no window and no sound device; the emulated clock runs
// as fast as the host can, in the options' pace, and the run's taps record it.
#pragma once

#include "host/run/options.h"

namespace host {

// Runs the whole program; does not return once the program has started (it
// ends through pc::Terminate, with exit code 1 when an output could not be
// written). Returns 1 when a tap cannot be opened, having said so on stderr.
int RunHeadless(const Options& options);

}  // namespace host
