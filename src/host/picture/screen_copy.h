// SPDX-License-Identifier: GPL-2.0-or-later
// A copy of what one frame shows (its mode, the memory that mode displays,
// the DAC), to tell whether a later frame shows the same picture. Used for
// the run's final frame (run_tap.h) and by the video writer, which codes a
// picture shown again as a repeat.
#pragma once

#include <cstdint>

#include "pc/host_hooks.h"
#include "pc/vga.h"

namespace host {

struct ScreenCopy {
  bool any = false;
  uint8_t mode = 0;
  uint8_t memory[pc::kDisplayBytes] = {};  // display memory, or text memory at the start
  uint8_t dac[pc::kDacBytes] = {};
};
static_assert(pc::kTextBytes <= pc::kDisplayBytes);

void ScreenCopyTake(ScreenCopy& copy, const pc::FrameView& frame);

// True when `frame` shows what the copy holds (false before the first take).
bool ScreenCopyShows(const ScreenCopy& copy, const pc::FrameView& frame);

}  // namespace host
