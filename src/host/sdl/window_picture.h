// SPDX-License-Identifier: GPL-2.0-or-later
// How the window is drawn, chosen by what SDL says its renderer can do: a
// renderer that scales on the GPU, else the window's own pixels painted by
// the thread, else SDL's software renderer.
#pragma once

#include <SDL.h>

#include <string>

#include "host/picture/frame_copy.h"
#include "host/sdl/surface_picture.h"
#include "host/sdl/texture_picture.h"

namespace host {

struct WindowFigures;

struct WindowPicture {
  bool paints_surface = false;
  SurfacePicture surface;
  TexturePicture texture;
};

// Whether a renderer SDL describes so scales the picture on the GPU: an
// accelerated one, not software, that takes the frame's pixels as they are
// (RGB888) in textures as large as the text screen's.
bool RendererScalesOnGpu(const SDL_RendererInfo& info);

// Sets up the drawing (figures: the renderer, vsync, when it was ready);
// false, with SDL's reason in *error, when there is no way to draw.
bool OpenWindowPicture(WindowPicture& p, SDL_Window* window, WindowFigures* figures,
                       std::string* error);
void DrawWindowPicture(WindowPicture& p, SDL_Window* window, const FrameCopy& frame,
                       bool cursor_visible);
// The window was exposed, resized or restored: all of it is drawn again.
void WindowPictureLost(WindowPicture& p, bool resized);
void CloseWindowPicture(WindowPicture& p);

}  // namespace host
