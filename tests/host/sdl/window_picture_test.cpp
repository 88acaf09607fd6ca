// SPDX-License-Identifier: GPL-2.0-or-later
// The window paints its own pixels where SDL's software renderer used to
// scale the frame: the picture must be the very same, pixel for pixel, at
// every window size, in both modes.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "host/live/screen/frame_paint.h"
#include "host/live/screen/frame_pixels.h"
#include "host/live/screen/window_layout.h"
#include "host/picture/scale_map.h"
#include "host/picture/text_screen.h"
#include "random_frame.h"

namespace host {
namespace {

using Pixels = std::vector<uint32_t>;

Pixels SurfacePixels(const SDL_Surface* s) {
  Pixels out(static_cast<size_t>(s->w) * s->h);
  for (int y = 0; y < s->h; ++y) {
    const auto* row =
        reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) out[static_cast<size_t>(y) * s->w + x] = row[x] & 0xFFFFFF;
  }
  return out;
}

// What the window showed through SDL's software renderer: black, and the
// frame's pixels copied onto the 4:3 picture with nearest-neighbour scaling.
Pixels ThroughSdlRenderer(const FrameCopy& frame, bool cursor, int width, int height) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  std::vector<uint32_t> rgb(kTextScreenPixels);
  int w = 0, h = 0;
  FramePixels(frame, cursor, rgb, &w, &h);
  SDL_Texture* texture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
  SDL_UpdateTexture(texture, nullptr, rgb.data(), w * static_cast<int>(sizeof(uint32_t)));
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  const PictureRect fit = FitPicture(width, height);
  const SDL_Rect target{fit.x, fit.y, fit.width, fit.height};
  SDL_RenderCopy(renderer, texture, nullptr, &target);
  SDL_RenderPresent(renderer);
  Pixels out = SurfacePixels(surface);
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
  return out;
}

// What the window paints itself.
Pixels ThroughPainter(const FrameCopy& frame, bool cursor, int width, int height) {
  const PictureRect fit = FitPicture(width, height);
  FramePainter painter;
  painter.graphics = CentredScaleMap(pc::kScreenWidth, pc::kScreenHeight, fit.width, fit.height);
  painter.text =
      CentredScaleMap(kTextScreenWidthPixels, kTextScreenHeightPixels, fit.width, fit.height);
  Pixels out(static_cast<size_t>(width) * height, 0);
  PaintFrame(painter, frame, cursor, out.data() + static_cast<size_t>(fit.y) * width + fit.x,
             width);
  return out;
}

TEST(WindowPicture, ThePainterShowsWhatSdlsRendererShowed) {
  const std::unique_ptr<FrameCopy> graphics = RandomFrame(pc::kModeGraphics13h, 11);
  const std::unique_ptr<FrameCopy> text = RandomFrame(pc::kModeText03h, 12);
  const std::pair<int, int> sizes[] = {{960, 720},  {1280, 1024}, {1920, 1080}, {640, 480},
                                       {1000, 700}, {800, 600},   {300, 200},   {2560, 1440}};
  for (const auto& [width, height] : sizes) {
    for (const FrameCopy* frame : {graphics.get(), text.get()}) {
      const Pixels sdl = ThroughSdlRenderer(*frame, true, width, height);
      const Pixels painted = ThroughPainter(*frame, true, width, height);
      size_t wrong = 0;
      for (size_t i = 0; i < sdl.size(); ++i) wrong += sdl[i] != painted[i];
      EXPECT_EQ(wrong, 0u) << width << "x" << height << (frame == text.get() ? " text" : "");
    }
  }
}

}  // namespace
}  // namespace host
