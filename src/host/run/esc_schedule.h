// SPDX-License-Identifier: GPL-2.0-or-later
// How a run without a person at the keyboard ends: Esc at a time the options
// name, or by default.
#pragma once

#include "host/run/options.h"

namespace host {

// Esc from --esc-at or --esc-after-frames; with neither, an unattended
// (headless) run presses it after 8 emulated seconds of the lens in machine
// pace, after 300 lens frames in frame pace.
void ScheduleEsc(const Options& options, bool unattended);

}  // namespace host
