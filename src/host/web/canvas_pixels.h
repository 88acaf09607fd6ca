// SPDX-License-Identifier: GPL-2.0-or-later
// A frame as the page's canvas takes it: RGBA bytes in memory order, opaque.
#pragma once

#include <cstdint>

#include "host/picture/frame_copy.h"

namespace host {

// 0x00RRGGBB as the canvas's little-endian RGBA word, alpha full.
inline uint32_t CanvasOrder(uint32_t rgb) {
  return 0xFF000000u | (rgb & 0x0000FF00u) | ((rgb & 0xFFu) << 16) | ((rgb >> 16) & 0xFFu);
}

// The frame at its own size (320x200 or 720x400; *width and *height say
// which), the pixels FramePixels gives in canvas order. out needs room for
// 720x400. The graphics screen goes through its palette in canvas order: one
// pass over its pixels.
void CanvasPixels(const FrameCopy& frame, bool cursor_visible, uint32_t* out, int* width,
                  int* height);

}  // namespace host
