// SPDX-License-Identifier: GPL-2.0-or-later
// Hand-over of emulated frames to the live window. The emulation offers a
// copy of what the VGA shows at each retrace; the window, at each refresh of
// the real display, takes the newest frame that is due by the time that
// refresh is seen. The emulated clock runs up to one retrace ahead of the
// wall clock, so a frame can be offered before its time has come.
#pragma once

#include "host/picture/frame_copy.h"
#include "pc/clock.h"
#include "pc/host_hooks.h"

namespace host {

// Frames kept on offer: the one being shown, the one due next, one ahead
// and one being written.
inline constexpr int kLiveFrameSlots = 4;

// Which of `count` frames (times[i], kNoFrame for an empty slot) to show at a
// refresh seen at emulated time refresh_time, when the window shows the frame
// of shown_time: the newest one not later than refresh_time and newer than
// shown_time; -1 to keep showing what is shown.
int ChooseFrame(const pc::EmuTime* times, int count, pc::EmuTime shown_time,
                pc::EmuTime refresh_time);

// The emulation thread, at each retrace (a pc::FrameSink).
void PresenterOffer(const pc::FrameView& frame);
// The window thread: copies the frame ChooseFrame picks into *shown and says
// whether it did. *shown keeps its frame otherwise.
bool PresenterTake(pc::EmuTime refresh_time, FrameCopy* shown);
// Empties the slots (program start; tests).
void PresenterReset();

}  // namespace host
