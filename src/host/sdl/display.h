// SPDX-License-Identifier: GPL-2.0-or-later
// What the display thread holds: the window, how it is drawn, the frame it
// shows, and the pacing of its refreshes.
#pragma once

#include "host/live/screen/shown_frame.h"
#include "host/sdl/window.h"
#include "host/sdl/window_picture.h"
#include "pc/clock.h"

struct SDL_Window;

namespace host {

inline constexpr int kAssumedRefreshHz = 60;

struct Display {
  SDL_Window* window = nullptr;
  WindowPicture picture;
  ShownFrame shown;
  bool fullscreen = false;
  bool dirty = true;  // to be drawn at the coming refresh
  pc::EmuTime refresh_ps = pc::kPsPerSecond / kAssumedRefreshHz;
  pc::EmuTime last_vblank = 0;
  WindowFigures figures;  // the thread's own, handed over by ReportState
};

}  // namespace host
