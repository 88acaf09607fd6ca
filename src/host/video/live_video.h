// SPDX-License-Identifier: GPL-2.0-or-later
// Alt+F5 in the live window: a lossless video of what the window shows,
// started and stopped by the same key, as intro-NNN.avi in the current
// directory (the first free number; never over a file). The key arrives on
// the window's thread; the capture starts or stops at the next emulated
// frame, on the emulation's thread, where the frames and the sound are.
#pragma once

#include "host/sound/chip_output.h"
#include "pc/host_hooks.h"

namespace host {

// Any thread: asks for the capture to start, or to stop if it runs.
void LiveVideoToggle();

// Any thread: true while a capture is being written (the window's title).
bool LiveVideoRecording();

// The emulation's thread, for the live run: starts the shadow of the
// AdLib card's registers, so that a capture begun mid-song sounds with the
// instruments already set, its sound through `output`. False (said on
// stderr) when the card has no room for another listener.
bool LiveVideoAttach(ChipOutput output);

// The emulation's thread, at each frame: serves a pending toggle, then
// hands the frame to the capture.
void LiveVideoServe(const pc::FrameView& frame);

// At the run's end: completes a capture still running. False when it could
// not be written (said on stderr).
bool LiveVideoFinish();

}  // namespace host
