// SPDX-License-Identifier: GPL-2.0-or-later
// A live frame's pixels.
#include "host/live/screen/frame_pixels.h"

#include "host/picture/text_screen.h"
#include "pc/vga.h"

namespace host {

bool FramePixels(const FrameCopy& frame, bool cursor_visible, std::span<uint32_t> rgb, int* width,
                 int* height) {
  const bool graphics = frame.mode == pc::kModeGraphics13h;
  const size_t needed = graphics ? kGraphicsScreenPixels : kTextScreenPixels;
  *width = 0;
  *height = 0;
  if (rgb.size() < needed) return false;
  if (graphics) {
    RenderGraphicsScreen(frame.display, frame.dac, rgb.data());
    *width = pc::kScreenWidth;
    *height = pc::kScreenHeight;
    return true;
  }
  // After the mode switch the BIOS leaves the cursor in the top-left cell.
  const TextCursor cursor{0, 0, cursor_visible};
  RenderTextScreen(frame.text, frame.dac, rgb.data(), &cursor);
  *width = kTextScreenWidthPixels;
  *height = kTextScreenHeightPixels;
  return true;
}

}  // namespace host
