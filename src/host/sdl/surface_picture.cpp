// SPDX-License-Identifier: GPL-2.0-or-later
// The window's own pixels, painted by the frame painter.
#include "host/sdl/surface_picture.h"

#include "host/picture/scale_map.h"
#include "host/picture/text_screen.h"
#include "pc/vga.h"

namespace host {

bool TakeWindowSurface(SurfacePicture& p, SDL_Window* window) {
  p.surface = SDL_GetWindowSurface(window);
  if (!p.surface) return false;
  const SDL_PixelFormat* f = p.surface->format;
  if (f->BytesPerPixel != 4 || f->Rmask != 0xFF0000 || f->Gmask != 0xFF00 || f->Bmask != 0xFF) {
    p.surface = nullptr;
    return false;
  }
  SDL_FillRect(p.surface, nullptr, 0);
  p.picture = FitPicture(p.surface->w, p.surface->h);
  p.painter.graphics =
      CentredScaleMap(pc::kScreenWidth, pc::kScreenHeight, p.picture.width, p.picture.height);
  p.painter.text = CentredScaleMap(kTextScreenWidthPixels, kTextScreenHeightPixels, p.picture.width,
                                   p.picture.height);
  ForgetPainted(p.painter);
  p.fresh = true;
  return true;
}

void PaintWindowSurface(SurfacePicture& p, SDL_Window* window, const FrameCopy& frame,
                        bool cursor_visible) {
  if (!p.surface && !TakeWindowSurface(p, window)) return;
  PaintDamage damage;
  if (frame.time != kNoFrame && p.picture.width > 0 && p.picture.height > 0) {
    const int pitch_pixels = p.surface->pitch / static_cast<int>(sizeof(uint32_t));
    uint32_t* top_left = static_cast<uint32_t*>(p.surface->pixels) +
                         static_cast<ptrdiff_t>(p.picture.y) * pitch_pixels + p.picture.x;
    damage = PaintFrame(p.painter, frame, cursor_visible, top_left, pitch_pixels);
  }
  if (p.fresh) {
    SDL_UpdateWindowSurface(window);
    p.fresh = false;
  } else if (damage.width > 0) {
    // Only what changed goes to the display (in the lens scene, the lens).
    const SDL_Rect changed{p.picture.x + damage.x, p.picture.y + damage.y, damage.width,
                           damage.height};
    SDL_UpdateWindowSurfaceRects(window, &changed, 1);
  }
}

}  // namespace host
