// SPDX-License-Identifier: GPL-2.0-or-later
// The frame a live screen shows: at each refresh of its display the newest
// emulated frame due from the presenter (presenter.h) and the text cursor's
// blink phase, and whether that changes the picture, so that a screen draws
// only when there is something new to draw.
#pragma once

#include <memory>

#include "host/live/screen/presenter.h"

namespace host {

struct ShownFrame {
  std::unique_ptr<FrameCopy> frame = std::make_unique<FrameCopy>();  // time kNoFrame: none yet
  bool cursor_visible = true;
  std::unique_ptr<FrameCopy> taken = std::make_unique<FrameCopy>();  // room for the next one
};

// A refresh seen at emulated time refresh_time. True when the picture
// differs from the one shown before: the first frame, a frame of other
// pixels, or the cursor blinking on the text screen. A newer frame of the
// same picture is taken (it is what is shown now) but is no change.
bool ShownFrameRefresh(ShownFrame& shown, pc::EmuTime refresh_time);

// The text-mode cursor's blink phase at emulated time t: the VGA shows it
// for 8 frames and hides it for 8.
bool CursorBlinkVisible(pc::EmuTime t);

}  // namespace host
