// The probe: a texture whose every pixel holds its own column and row, drawn
// by a software renderer onto a surface, and read back.
#include "host/sdl/sdl_scale_map.h"

#include <SDL.h>

#include <vector>

namespace host {
namespace {

constexpr int kRowBits = 12;  // a pixel holds column << 12 | row
constexpr uint32_t kRowMask = (1u << kRowBits) - 1;
constexpr uint32_t kColourMask = 0xFFFFFF;  // RGB888 leaves the top byte undefined
constexpr int kLargestSource = 1 << kRowBits;

struct Probe {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  ~Probe() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
  }
};

uint32_t PixelAt(const SDL_Surface* surface, int x, int y) {
  const auto* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
  return reinterpret_cast<const uint32_t*>(row)[x];
}

}  // namespace

bool SdlScaleMap(int source_width, int source_height, const PictureRect& rect, ScaleMap* map,
                 const char** error) {
  *error = nullptr;
  if (source_width <= 0 || source_height <= 0 || source_width >= kLargestSource ||
      source_height >= kLargestSource || rect.width <= 0 || rect.height <= 0) {
    *error = "no picture to scale";
    return false;
  }
  Probe p;
  p.surface = SDL_CreateRGBSurfaceWithFormat(0, rect.x + rect.width, rect.y + rect.height, 32,
                                             SDL_PIXELFORMAT_RGB888);
  if (p.surface) p.renderer = SDL_CreateSoftwareRenderer(p.surface);
  if (p.renderer)
    p.texture = SDL_CreateTexture(p.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC,
                                  source_width, source_height);
  if (!p.texture || SDL_SetTextureScaleMode(p.texture, SDL_ScaleModeNearest) != 0 ||
      SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_NONE) != 0) {
    *error = SDL_GetError();
    return false;
  }
  std::vector<uint32_t> source(static_cast<size_t>(source_width) * source_height);
  for (int y = 0; y < source_height; ++y)
    for (int x = 0; x < source_width; ++x)
      source[static_cast<size_t>(y) * source_width + x] =
          static_cast<uint32_t>(x) << kRowBits | static_cast<uint32_t>(y);
  const SDL_Rect target{rect.x, rect.y, rect.width, rect.height};
  if (SDL_UpdateTexture(p.texture, nullptr, source.data(),
                        source_width * static_cast<int>(sizeof(uint32_t))) != 0 ||
      SDL_RenderCopy(p.renderer, p.texture, nullptr, &target) != 0) {
    *error = SDL_GetError();
    return false;
  }
  SDL_RenderPresent(p.renderer);
  map->source_width = source_width;
  map->source_height = source_height;
  map->columns.resize(static_cast<size_t>(rect.width));
  map->rows.resize(static_cast<size_t>(rect.height));
  for (int x = 0; x < rect.width; ++x)
    map->columns[x] =
        static_cast<uint16_t>((PixelAt(p.surface, rect.x + x, rect.y) & kColourMask) >> kRowBits);
  for (int y = 0; y < rect.height; ++y)
    map->rows[y] = static_cast<uint16_t>(PixelAt(p.surface, rect.x, rect.y + y) & kRowMask);
  if (!ScaleMapIsValid(*map)) {
    *error = "the renderer's picture is not a scaled copy";
    return false;
  }
  return true;
}

}  // namespace host
