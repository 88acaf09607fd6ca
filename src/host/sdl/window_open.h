// SPDX-License-Identifier: GPL-2.0-or-later
// SDL's video and the window itself, not yet drawn in.
#pragma once

#include <SDL.h>

#include <string>

namespace host {

struct WindowFigures;

// SDL's hints for the window, set before the display thread starts: SDL's
// hints are not safe to change while another thread (the sound's start)
// reads them.
void SetWindowHints();

// SDL's video and the window (figures: when each was ready); false, with
// the reason in *error, when there is no display server to show it on.
// `on_display_lost` is called, on the thread, if the display goes away.
bool OpenWindow(SDL_Window** window, WindowFigures* figures, void (*on_display_lost)(const char*),
                std::string* error);
// The display's refresh rate (an assumed one when SDL does not know it).
int WindowRefreshHz(SDL_Window* window, int assumed_hz);
// The window (if any) and SDL's video.
void CloseWindow(SDL_Window* window);

}  // namespace host
