// SPDX-License-Identifier: GPL-2.0-or-later
// The window's 4:3 picture.
#include "host/live/screen/window_layout.h"

#include "pc/vga.h"

namespace host {

PictureRect FitPicture(int window_width, int window_height) {
  int w = window_width;
  if (w * 3 > window_height * 4) w = window_height * 4 / 3;
  if (w >= pc::kScreenWidth) w -= w % pc::kScreenWidth;
  const int h = w * 3 / 4;
  return PictureRect{(window_width - w) / 2, (window_height - h) / 2, w, h};
}

}  // namespace host
