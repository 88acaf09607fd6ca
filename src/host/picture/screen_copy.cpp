// SPDX-License-Identifier: GPL-2.0-or-later
// What a frame shows, kept and compared.
#include "host/picture/screen_copy.h"

#include <cstring>

namespace host {
namespace {

const uint8_t* MemoryShown(const pc::FrameView& frame) {
  return frame.mode == pc::kModeGraphics13h ? frame.display : frame.text;
}

size_t MemoryBytes(uint8_t mode) {
  return mode == pc::kModeGraphics13h ? pc::kDisplayBytes : pc::kTextBytes;
}

}  // namespace

void ScreenCopyTake(ScreenCopy& copy, const pc::FrameView& frame) {
  copy.any = true;
  copy.mode = frame.mode;
  std::memcpy(copy.memory, MemoryShown(frame), MemoryBytes(frame.mode));
  std::memcpy(copy.dac, frame.dac, pc::kDacBytes);
}

bool ScreenCopyShows(const ScreenCopy& copy, const pc::FrameView& frame) {
  return copy.any && copy.mode == frame.mode &&
         std::memcmp(copy.memory, MemoryShown(frame), MemoryBytes(frame.mode)) == 0 &&
         std::memcmp(copy.dac, frame.dac, pc::kDacBytes) == 0;
}

}  // namespace host
