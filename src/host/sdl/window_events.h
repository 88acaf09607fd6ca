// SPDX-License-Identifier: GPL-2.0-or-later
// SDL's events on the display thread: keys and closing the window through
// the screen's keys (screen_keys.h), and the window's own share of what
// they ask for (full screen, a screenshot, a video, a break); a click,
// which goes on after a pause; exposing and resizing, which draw the
// picture again.
#pragma once

#include <SDL.h>

#include "host/live/keys/screen_keys.h"
#include "host/sdl/display.h"

namespace host {

// The key event as the key policy takes it.
HostKey HostKeyOf(const SDL_KeyboardEvent& key);

void HandleWindowEvent(Display& d, ScreenKeys& keys, const SDL_Event& e);

}  // namespace host
