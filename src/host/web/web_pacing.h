// SPDX-License-Identifier: GPL-2.0-or-later
// The live clock's waits in a page: the emulation runs on the page's own
// thread, so waiting for the next retrace yields to the browser (Asyncify)
// instead of blocking it, until the display's refresh at which the retrace
// has come. A hidden tab holds the emulated clock still;
// when the tab shows again, the clock goes on from where it stood, with no
// burst of catch-up frames.
#pragma once

#include "pc/clock.h"

namespace host {

// Installs the page's wait into the live clock.
void WebPacingStart();
// Yields to the browser for at least `ms` milliseconds.
void WebYield(int ms);

}  // namespace host
