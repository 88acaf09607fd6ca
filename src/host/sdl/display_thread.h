// SPDX-License-Identifier: GPL-2.0-or-later
// The display thread: opens the window, reports how far it got, shows the
// emulated frames until told to stop, and closes the window.
#pragma once

#include "host/sdl/window_link.h"

namespace host {

void RunDisplayThread(WindowLink& link);

}  // namespace host
