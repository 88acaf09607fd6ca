// The probe: a texture whose every pixel holds its own column (or row),
// drawn by a software renderer onto a surface and read back; the columns
// and the rows are scaled apart from each other, so one line of each will
// do, at a fraction of the whole picture's cost.
#include "host/sdl/sdl_scale_map.h"

#include <SDL.h>

#include <vector>

namespace host {
namespace {

constexpr uint32_t kColourMask = 0xFFFFFF;  // RGB888 leaves the top byte undefined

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

// Draws a line of `source` pixels numbered 0, 1, ... stretched over
// [offset, offset + size) of a line of `offset + size` pixels, across
// (columns) or down (rows), and reads back which number landed where.
bool ProbeLine(int source, int offset, int size, bool down, std::vector<uint16_t>* table,
               const char** error) {
  Probe p;
  const int line = offset + size;
  p.surface = SDL_CreateRGBSurfaceWithFormat(0, down ? 1 : line, down ? line : 1, 32,
                                             SDL_PIXELFORMAT_RGB888);
  if (p.surface) p.renderer = SDL_CreateSoftwareRenderer(p.surface);
  if (p.renderer)
    p.texture = SDL_CreateTexture(p.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC,
                                  down ? 1 : source, down ? source : 1);
  if (!p.texture || SDL_SetTextureScaleMode(p.texture, SDL_ScaleModeNearest) != 0 ||
      SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_NONE) != 0) {
    *error = SDL_GetError();
    return false;
  }
  std::vector<uint32_t> numbers(static_cast<size_t>(source));
  for (int i = 0; i < source; ++i) numbers[i] = static_cast<uint32_t>(i);
  const int pitch_bytes = (down ? 1 : source) * static_cast<int>(sizeof(uint32_t));
  const SDL_Rect target = down ? SDL_Rect{0, offset, 1, size} : SDL_Rect{offset, 0, size, 1};
  if (SDL_UpdateTexture(p.texture, nullptr, numbers.data(), pitch_bytes) != 0 ||
      SDL_RenderCopy(p.renderer, p.texture, nullptr, &target) != 0) {
    *error = SDL_GetError();
    return false;
  }
  SDL_RenderPresent(p.renderer);
  table->resize(static_cast<size_t>(size));
  const auto* pixels = static_cast<const uint8_t*>(p.surface->pixels);
  for (int i = 0; i < size; ++i) {
    const uint8_t* at = down ? pixels + (offset + i) * p.surface->pitch
                             : pixels + (offset + i) * static_cast<int>(sizeof(uint32_t));
    (*table)[i] = static_cast<uint16_t>(*reinterpret_cast<const uint32_t*>(at) & kColourMask);
  }
  return true;
}

}  // namespace

bool SdlScaleMap(int source_width, int source_height, const PictureRect& rect, ScaleMap* map,
                 const char** error) {
  *error = nullptr;
  if (source_width <= 0 || source_height <= 0 || rect.width <= 0 || rect.height <= 0) {
    *error = "no picture to scale";
    return false;
  }
  map->source_width = source_width;
  map->source_height = source_height;
  if (!ProbeLine(source_width, rect.x, rect.width, false, &map->columns, error) ||
      !ProbeLine(source_height, rect.y, rect.height, true, &map->rows, error))
    return false;
  if (!ScaleMapIsValid(*map)) {
    *error = "the renderer's picture is not a scaled copy";
    return false;
  }
  return true;
}

}  // namespace host
