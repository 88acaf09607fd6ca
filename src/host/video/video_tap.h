// --video in the headless run: the video file as a tap of the run, started
// before the program, fed every frame, completed at its end, and taken away
// when the run breaks off. Set by the host's main with host::SetRunTap.
#pragma once

#include "host/core/run_tap.h"

namespace host {

extern const RunTap kVideoRunTap;

}  // namespace host
