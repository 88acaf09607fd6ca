// SPDX-License-Identifier: GPL-2.0-or-later
// The window drawn by a renderer: the frame's pixels into a texture of its
// own size, scaled onto the 4:3 picture by the renderer (on the GPU, or by
// SDL's software renderer where nothing better is to be had).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/picture/frame_copy.h"

namespace host {

struct TexturePicture {
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* graphics = nullptr;  // 320x200
  SDL_Texture* text = nullptr;      // 720x400
  std::vector<uint32_t> rgb;
};

// The textures of p.renderer; false with SDL's reason in *error.
bool MakeTextures(TexturePicture& p, std::string* error);
// The picture (black until the first frame), presented.
void RenderTextures(TexturePicture& p, const FrameCopy& frame, bool cursor_visible);
// The textures and the renderer.
void DestroyTextures(TexturePicture& p);

}  // namespace host
