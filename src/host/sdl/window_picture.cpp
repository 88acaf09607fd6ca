// SPDX-License-Identifier: GPL-2.0-or-later
// The choice of the window's drawing, and drawing through it.
#include "host/sdl/window_picture.h"

#include "host/live/clock/live_clock.h"
#include "host/picture/text_screen.h"
#include "host/sdl/window.h"
#include "host/sdl/x11_display.h"

namespace host {
namespace {

bool TakesFramePixels(const SDL_RendererInfo& info) {
  for (Uint32 i = 0; i < info.num_texture_formats; ++i)
    if (info.texture_formats[i] == SDL_PIXELFORMAT_RGB888) return true;
  return false;
}

// 0: no limit stated.
bool TakesTexture(int max, int size) {
  return max == 0 || max >= size;
}

SDL_Renderer* GpuRenderer(SDL_Window* window) {
  // Where no GPU can be, starting OpenGL only to find it drawn by the CPU
  // costs a tenth of a second.
  if (!DisplayMayHaveGpu(window)) return nullptr;
  SDL_Renderer* renderer =
      SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  SDL_RendererInfo info;
  // A rasterizer on the CPU costs several times what painting the window's
  // pixels does.
  if (renderer && (SDL_GetRendererInfo(renderer, &info) != 0 || !RendererScalesOnGpu(info) ||
                   OpenGlDrawnByCpu(window))) {
    SDL_DestroyRenderer(renderer);
    renderer = nullptr;
  }
  return renderer;
}

}  // namespace

bool RendererScalesOnGpu(const SDL_RendererInfo& info) {
  return (info.flags & SDL_RENDERER_ACCELERATED) && !(info.flags & SDL_RENDERER_SOFTWARE) &&
         TakesFramePixels(info) && TakesTexture(info.max_texture_width, kTextScreenWidthPixels) &&
         TakesTexture(info.max_texture_height, kTextScreenHeightPixels);
}

bool OpenWindowPicture(WindowPicture& p, SDL_Window* window, WindowFigures* figures,
                       std::string* error) {
  p.texture.renderer = GpuRenderer(window);
  if (!p.texture.renderer) {
    if (TakeWindowSurface(p.surface, window)) {
      p.paints_surface = true;
      figures->renderer = "window surface";
      figures->renderer_ready_s = MonotonicSeconds();
      return true;
    }
    p.texture.renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!p.texture.renderer) {
    *error = SDL_GetError();
    return false;
  }
  if (!MakeTextures(p.texture, error)) return false;
  figures->renderer_ready_s = MonotonicSeconds();
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(p.texture.renderer, &info) == 0) {
    figures->renderer = info.name;
    // The software renderer takes the flag but cannot wait for the display.
    figures->vsync =
        (info.flags & SDL_RENDERER_PRESENTVSYNC) && !(info.flags & SDL_RENDERER_SOFTWARE);
  }
  return true;
}

void DrawWindowPicture(WindowPicture& p, SDL_Window* window, const FrameCopy& frame,
                       bool cursor_visible) {
  if (p.paints_surface) {
    PaintWindowSurface(p.surface, window, frame, cursor_visible);
  } else {
    RenderTextures(p.texture, frame, cursor_visible);
  }
}

void WindowPictureLost(WindowPicture& p, bool resized) {
  if (resized) p.surface.surface = nullptr;
  p.surface.fresh = true;
}

void CloseWindowPicture(WindowPicture& p) {
  DestroyTextures(p.texture);
}

}  // namespace host
