// SPDX-License-Identifier: GPL-2.0-or-later
// The renderer's textures and the picture drawn with them.
#include "host/sdl/texture_picture.h"

#include "host/live/screen/frame_pixels.h"
#include "host/live/screen/window_layout.h"
#include "host/picture/text_screen.h"
#include "pc/vga.h"

namespace host {

bool MakeTextures(TexturePicture& p, std::string* error) {
  p.graphics = SDL_CreateTexture(p.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 pc::kScreenWidth, pc::kScreenHeight);
  p.text = SDL_CreateTexture(p.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                             kTextScreenWidthPixels, kTextScreenHeightPixels);
  if (!p.graphics || !p.text) {
    *error = SDL_GetError();
    return false;
  }
  p.rgb.resize(kTextScreenPixels);
  return true;
}

void RenderTextures(TexturePicture& p, const FrameCopy& frame, bool cursor_visible) {
  SDL_SetRenderDrawColor(p.renderer, 0, 0, 0, 255);
  SDL_RenderClear(p.renderer);
  int width = 0, height = 0;
  if (frame.time != kNoFrame && FramePixels(frame, cursor_visible, p.rgb, &width, &height)) {
    SDL_Texture* texture = width == pc::kScreenWidth ? p.graphics : p.text;
    SDL_UpdateTexture(texture, nullptr, p.rgb.data(), width * static_cast<int>(sizeof(uint32_t)));
    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(p.renderer, &out_w, &out_h);
    const PictureRect fit = FitPicture(out_w, out_h);
    const SDL_Rect target{fit.x, fit.y, fit.width, fit.height};
    SDL_RenderCopy(p.renderer, texture, nullptr, &target);
  }
  SDL_RenderPresent(p.renderer);
}

void DestroyTextures(TexturePicture& p) {
  if (p.text) SDL_DestroyTexture(p.text);
  if (p.graphics) SDL_DestroyTexture(p.graphics);
  if (p.renderer) SDL_DestroyRenderer(p.renderer);
  p = TexturePicture{};
}

}  // namespace host
