// SPDX-License-Identifier: GPL-2.0-or-later
// The window drawn without a renderer: the thread paints the window's own
// pixels (the same picture SDL's software renderer would make, at a
// fraction of its cost: SDL scales pixel by pixel through a generic
// blitter), and sends only what changed to the display.
#pragma once

#include <SDL.h>

#include "host/live/screen/frame_paint.h"
#include "host/live/screen/window_layout.h"
#include "host/picture/frame_copy.h"

namespace host {

struct SurfacePicture {
  SDL_Surface* surface = nullptr;  // the window's pixels; null after a resize
  PictureRect picture{};
  bool fresh = false;  // borders not yet sent to the display
  FramePainter painter;
};

// The window's surface in 0x00RRGGBB (the usual X11 visual) with its
// borders black, and the scale maps for its picture. False when the surface
// is of another kind.
bool TakeWindowSurface(SurfacePicture& p, SDL_Window* window);
// Brings the window to the frame (taking the surface anew after a resize).
void PaintWindowSurface(SurfacePicture& p, SDL_Window* window, const FrameCopy& frame,
                        bool cursor_visible);

}  // namespace host
