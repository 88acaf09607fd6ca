// SPDX-License-Identifier: GPL-2.0-or-later
// A copy of one emulated frame, out of the emulated VGA's memory: what the
// live screen shows, what the run's final frame and the video writer
// compare the next frame with to tell a picture shown again.
#pragma once

#include <cstdint>

#include "pc/clock.h"
#include "pc/host_hooks.h"
#include "pc/vga.h"

namespace host {

inline constexpr pc::EmuTime kNoFrame = -1;

// Only the memory its mode shows is copied (display memory in mode 13h, text
// memory in text mode): the other holds what an earlier take left there.
struct FrameCopy {
  pc::EmuTime time = kNoFrame;  // the retrace at which it was taken; kNoFrame: empty
  uint8_t mode = pc::kModeText03h;
  uint8_t display[pc::kDisplayBytes] = {};
  uint8_t text[pc::kTextBytes] = {};
  uint8_t dac[pc::kDacBytes] = {};
};

// Copies into `copy` the time and mode of `frame`, the memory its mode
// shows and the DAC.
void FrameCopyTake(FrameCopy& copy, const pc::FrameView& frame);

// The copy seen as a frame, to take it into another copy or compare it.
pc::FrameView FrameCopyView(const FrameCopy& copy);

// True when `frame` shows the copy's picture: the same mode, the same memory
// of that mode, the same DAC. False when the copy is empty.
bool FrameCopyShows(const FrameCopy& copy, const pc::FrameView& frame);

}  // namespace host
