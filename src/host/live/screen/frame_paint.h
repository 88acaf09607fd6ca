// SPDX-License-Identifier: GPL-2.0-or-later
// The live window's picture, painted by the host into a surface of 32-bit
// 0x00RRGGBB pixels: the frame's 256 colours expanded once, each source row
// that the picture shows expanded and scaled once and copied to the picture
// rows that repeat it, and only where the frame differs from the one painted
// before (in the lens scene, the lens). Which source column and row each
// picture pixel shows comes from a table, so that a screen can keep exactly
// the choice of the scaler it used to hand the frame to.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/picture/frame_copy.h"
#include "host/picture/scale_map.h"

namespace host {

// The part of the picture a paint changed (picture pixels; empty: none).
struct PaintDamage {
  int x = 0, y = 0, width = 0, height = 0;
};

// What the painter keeps between frames: a map for each mode, the frame it
// painted last and room for a text-mode frame's own pixels (allocated once).
struct FramePainter {
  ScaleMap graphics;  // from 320x200
  ScaleMap text;      // from 720x400
  std::unique_ptr<FrameCopy> painted = std::make_unique<FrameCopy>();
  bool painted_cursor = false;
  std::vector<uint32_t> text_pixels;
};

// Whatever the surface holds now, the next paint paints all of it (a new
// surface, new maps).
void ForgetPainted(FramePainter& painter);

// Brings the picture in the surface to `frame`; `picture` is the picture's
// top-left pixel in the surface, `pitch_pixels` the surface's row length.
// Says what it changed. Paints nothing unless both maps are valid for their
// modes (from 320x200 and 720x400) and of one size: a map that does not fit
// would read outside the frame or write outside the picture.
PaintDamage PaintFrame(FramePainter& painter, const FrameCopy& frame, bool cursor_visible,
                       uint32_t* picture, int pitch_pixels);

}  // namespace host
