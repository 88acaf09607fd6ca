// SPDX-License-Identifier: GPL-2.0-or-later
// The video file as a tap of the run: --video in the headless run (started
// before the program, fed every frame, completed at its end, or at a break
// with what was shown up to it), Alt+F5's capture in the window
// (live_video.h), completed at a break too.
// Set by the host's main with host::SetRunTap.
#pragma once

#include "host/run/run_tap.h"

namespace host {

extern const RunTap kVideoRunTap;

}  // namespace host
