// SPDX-License-Identifier: GPL-2.0-or-later
// A frame copied, and compared with another.
#include "host/picture/frame_copy.h"

#include <cstring>

namespace host {
namespace {

// Keeps one frame's picture and tells whether a later frame shows the same one. Taking and
// comparing both choose buffer and length from the mode, so the memory which that mode does not
// display plays no part.
const uint8_t* MemoryShown(const pc::FrameView& frame) {
  return frame.mode == pc::kModeGraphics13h ? frame.display : frame.text;
}

size_t MemoryBytes(uint8_t mode) {
  return mode == pc::kModeGraphics13h ? pc::kDisplayBytes : pc::kTextBytes;
}

}  // namespace

void FrameCopyTake(FrameCopy& copy, const pc::FrameView& frame) {
  copy.time = frame.time;
  copy.mode = frame.mode;
  uint8_t* memory = frame.mode == pc::kModeGraphics13h ? copy.display : copy.text;
  std::memcpy(memory, MemoryShown(frame), MemoryBytes(frame.mode));
  std::memcpy(copy.dac, frame.dac, pc::kDacBytes);
}

pc::FrameView FrameCopyView(const FrameCopy& copy) {
  return pc::FrameView{copy.time, copy.mode, copy.display, copy.text, copy.dac};
}

bool FrameCopyShows(const FrameCopy& copy, const pc::FrameView& frame) {
  // The empty test and the mode come first: equal modes guarantee that both sides pick the same
  // kind of memory. The frame's own time is not compared.
  return copy.time != kNoFrame && copy.mode == frame.mode &&
         std::memcmp(MemoryShown(FrameCopyView(copy)), MemoryShown(frame),
                     MemoryBytes(frame.mode)) == 0 &&
         std::memcmp(copy.dac, frame.dac, pc::kDacBytes) == 0;
}

}  // namespace host
