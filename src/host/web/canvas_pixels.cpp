// SPDX-License-Identifier: GPL-2.0-or-later
// The page's picture in canvas order.
#include "host/web/canvas_pixels.h"

#include "host/live/screen/frame_pixels.h"
#include "host/picture/text_screen.h"
#include "pc/vga.h"

namespace host {
namespace {

constexpr int kDacEntryCount = pc::kDacBytes / 3;

}  // namespace

void CanvasPixels(const FrameCopy& frame, bool cursor_visible, uint32_t* out, int* width,
                  int* height) {
  if (frame.mode == pc::kModeGraphics13h) {
    uint32_t colours[kDacEntryCount];
    for (int i = 0; i < kDacEntryCount; ++i) colours[i] = CanvasOrder(DacEntryRgb(frame.dac, i));
    for (int i = 0; i < kGraphicsScreenPixels; ++i) out[i] = colours[frame.display[i]];
    *width = pc::kScreenWidth;
    *height = pc::kScreenHeight;
    return;
  }
  if (!FramePixels(frame, cursor_visible, std::span(out, kTextScreenPixels), width, height)) return;
  for (int i = 0; i < *width * *height; ++i) out[i] = CanvasOrder(out[i]);
}

}  // namespace host
