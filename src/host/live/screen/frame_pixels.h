// SPDX-License-Identifier: GPL-2.0-or-later
// A live frame as RGB pixels at its own size: what every live screen (the
// window's painter and textures, the page's canvas, the screenshot) starts
// from.
#pragma once

#include <cstdint>
#include <span>

#include "host/picture/frame_copy.h"

namespace host {

// The frame as 0x00RRGGBB pixels, row-major, at its own size (320x200 or
// 720x400); *width and *height say which. False, with nothing written and
// *width and *height 0, when rgb is smaller than that size.
bool FramePixels(const FrameCopy& frame, bool cursor_visible, std::span<uint32_t> rgb, int* width,
                 int* height);

}  // namespace host
