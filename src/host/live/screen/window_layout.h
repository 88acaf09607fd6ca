// SPDX-License-Identifier: GPL-2.0-or-later
// Where a live window puts the picture.
#pragma once

namespace host {

// The largest 4:3 rectangle in a window of width x height pixels, centred,
// its width a whole multiple of 320 where one fits so that each of mode
// 13h's columns is equally wide (the window's own scaling is
// nearest-neighbour, never a blur).
struct PictureRect {
  int x, y, width, height;
};
PictureRect FitPicture(int window_width, int window_height);

}  // namespace host
