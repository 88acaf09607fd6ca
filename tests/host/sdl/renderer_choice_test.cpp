// SPDX-License-Identifier: GPL-2.0-or-later
// Which of SDL's renderers the window draws with, by what SDL says each can
// do: only one that scales on the GPU; otherwise the window paints its own
// pixels.
#include <SDL.h>
#include <gtest/gtest.h>

#include "host/sdl/window_picture.h"

namespace host {
namespace {

SDL_RendererInfo Info(Uint32 flags, Uint32 format, int max_width, int max_height) {
  SDL_RendererInfo info{};
  info.name = "test";
  info.flags = flags;
  info.num_texture_formats = 2;
  info.texture_formats[0] = SDL_PIXELFORMAT_ARGB8888;
  info.texture_formats[1] = format;
  info.max_texture_width = max_width;
  info.max_texture_height = max_height;
  return info;
}

TEST(RendererScalesOnGpu, OnlyAnAcceleratedRendererThatTakesTheFrames) {
  constexpr Uint32 kGpu = SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC;
  struct Case {
    const char* what;
    SDL_RendererInfo info;
    bool chosen;
  };
  const Case cases[] = {
      {"a GPU's", Info(kGpu, SDL_PIXELFORMAT_RGB888, 16384, 16384), true},
      {"no limit stated", Info(kGpu, SDL_PIXELFORMAT_RGB888, 0, 0), true},
      {"just large enough", Info(kGpu, SDL_PIXELFORMAT_RGB888, 720, 400), true},
      {"software", Info(SDL_RENDERER_SOFTWARE, SDL_PIXELFORMAT_RGB888, 0, 0), false},
      {"software calling itself accelerated",
       Info(kGpu | SDL_RENDERER_SOFTWARE, SDL_PIXELFORMAT_RGB888, 0, 0), false},
      {"not accelerated", Info(SDL_RENDERER_PRESENTVSYNC, SDL_PIXELFORMAT_RGB888, 0, 0), false},
      {"without the frame's pixel format", Info(kGpu, SDL_PIXELFORMAT_ABGR8888, 0, 0), false},
      {"textures narrower than the text screen", Info(kGpu, SDL_PIXELFORMAT_RGB888, 512, 512),
       false},
      {"textures lower than the text screen", Info(kGpu, SDL_PIXELFORMAT_RGB888, 1024, 256), false},
  };
  for (const Case& c : cases) EXPECT_EQ(RendererScalesOnGpu(c.info), c.chosen) << c.what;
}

// SDL's own software renderer, as SDL describes it, is never taken for one.
TEST(RendererScalesOnGpu, RefusesSdlsSoftwareRenderer) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_RGB888);
  ASSERT_NE(surface, nullptr);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  ASSERT_NE(renderer, nullptr);
  SDL_RendererInfo info;
  ASSERT_EQ(SDL_GetRendererInfo(renderer, &info), 0);
  EXPECT_FALSE(RendererScalesOnGpu(info));
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
}

}  // namespace
}  // namespace host
