// SPDX-License-Identifier: GPL-2.0-or-later
// Playing aloud: the modules one after the other through the sound device,
// the emulated clock held to the wall clock, with the view and the keys.
#pragma once

#include "host/hscplay/options.h"

namespace hscplay {

// The program's exit code: 0 when every module played, 1 when one was
// refused or there is no sound device, 128 + n after stop signal n.
// started_s: the program's start on host::MonotonicSeconds, for the figures.
int PlayAloud(const Options& options, double started_s);

}  // namespace hscplay
