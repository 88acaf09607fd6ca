// SPDX-License-Identifier: GPL-2.0-or-later
// The picture of one video frame: what the recorder keeps of the frame
// (mode 13h's 320×200 through the DAC, the text screen's 720×400 rendering
// in 9×16 cells, no cursor), scaled nearest-neighbour to the video's size.
// Output column x shows source column floor(x · source width / width), and
// rows likewise, so whole factors repeat every pixel the same number of
// times and other sizes give columns (rows) that differ by at most one
// pixel. At 640×400 a text cell is 8 dots wide: its ninth dot is dropped.
#pragma once

#include <cstdint>
#include <vector>

#include "host/picture/scale_map.h"
#include "pc/host_hooks.h"

namespace host {

struct FramePicture {
  int width_pixels = 0;
  int height_pixels = 0;
  std::vector<uint32_t> rgb;  // 0x00RRGGBB, row-major, the output
  std::vector<uint32_t> source;
  ScaleMap graphics, text;  // from 320x200 and from 720x400
};

// Sizes the buffers and the column and row maps for width × height.
void FramePictureInit(FramePicture& picture, int width_pixels, int height_pixels);

// Draws the frame into picture.rgb.
void FramePictureDraw(FramePicture& picture, const pc::FrameView& frame);

}  // namespace host
