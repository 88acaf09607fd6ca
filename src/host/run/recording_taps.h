// SPDX-License-Identifier: GPL-2.0-or-later
// What a run records, the same in the window and headless.
#pragma once

#include "host/run/options.h"

namespace host {

// Opens the recorder (--record) and the music captures (--record's
// music.wav, --opl-log, --vgm, --dro), closing them at the program's end.
// False, with the message on standard error, when one cannot be opened or
// an output is named like a scratch file of the current directory; what
// the start had made is then taken away again. Once started, an output
// that cannot be written ends the program with exit code 1. The caller
// hands frames to RecorderAddFrame when record_dir is set.
bool StartTaps(const Options& options);

// Completes and closes every output at the run's normal end, before
// pc::Terminate and before FinishRunTap: first the final picture, if the
// last retrace did not show it (HandOverFinalFrame); false when one could not be written (said on
// stderr), and the run then ends with exit code 1.
bool FinishTaps();

}  // namespace host
