// SPDX-License-Identifier: GPL-2.0-or-later
// Nearest-neighbour pictures of the VGA's frames.
#include "host/video/frame_picture.h"

#include "host/picture/text_screen.h"
#include "pc/vga.h"

namespace host {

void FramePictureInit(FramePicture& p, int width_pixels, int height_pixels) {
  p.width_pixels = width_pixels;
  p.height_pixels = height_pixels;
  p.rgb.assign(static_cast<size_t>(width_pixels) * static_cast<size_t>(height_pixels), 0);
  p.source.assign(kTextScreenPixels, 0);
  p.graphics = CornerScaleMap(pc::kScreenWidth, pc::kScreenHeight, width_pixels, height_pixels);
  p.text =
      CornerScaleMap(kTextScreenWidthPixels, kTextScreenHeightPixels, width_pixels, height_pixels);
}

void FramePictureDraw(FramePicture& p, const pc::FrameView& frame) {
  if (frame.mode == pc::kModeGraphics13h) {
    RenderGraphicsScreen(frame.display, frame.dac, p.source.data());
    ScalePicture(p.graphics, p.source.data(), p.rgb.data());
  } else {
    RenderTextScreen(frame.text, frame.dac, p.source.data(), nullptr);
    ScalePicture(p.text, p.source.data(), p.rgb.data());
  }
}

}  // namespace host
