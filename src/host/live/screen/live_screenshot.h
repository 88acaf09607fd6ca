// SPDX-License-Identifier: GPL-2.0-or-later
// Ctrl+F5 in the live window: the picture shown, at 4:3 (960x720, the
// window's default size), as intro-NNN.png in the current directory.
#pragma once

#include <string>

#include "host/picture/frame_copy.h"

namespace host {

inline constexpr int kScreenshotWidthPixels = 960;
inline constexpr int kScreenshotHeightPixels = 720;

struct ScreenshotOutcome {
  bool written = false;
  std::string name;  // the file written, or the one that could not be
  // Why not, as the window says it: "cannot create intro-003.png: Read-only
  // file system", "cannot write intro-003.png: No space left on device".
  std::string failure;
};

// Writes the next free intro-NNN.png (never over an existing file); a file
// that could not be written whole is removed.
ScreenshotOutcome SaveScreenshot(const FrameCopy& frame, bool cursor_visible);

}  // namespace host
