// SPDX-License-Identifier: GPL-2.0-or-later
// The lens scene: a glass lens bounces over the finished picture until Esc.
#pragma once

#include <cstddef>
#include <cstdint>

#include "video/screen_types.h"

namespace lens {

// Draws the lens into the work screen with its square's top-left corner at
// (x, y): each pixel takes the pixel t columns right and t rows up.
void DrawLens(video::FrameBuffer& work_screen, uint16_t x, uint16_t y);

// The lens's vertical path: entry i is the lens's row offset at path
// position i (0 puts the square's top at row 15).
inline constexpr size_t kLensPathEntries = 256;
using LensPath = uint8_t[kLensPathEntries];

// Runs while display memory shows the picture of the scenes before it; keeps
// a clean copy in back_screen, composes each frame in work_screen, moving the
// lens along `path`, and returns when the keyboard's last byte is Esc going
// down, its last frame on screen.
void RunLensScene(video::FrameBuffer& back_screen, video::FrameBuffer& work_screen,
                  const LensPath& path);

}  // namespace lens
