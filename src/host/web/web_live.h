// SPDX-License-Identifier: GPL-2.0-or-later
// The live run in a page: the canvas, the page's keys and Web Audio as the
// live session's screen.
#pragma once

#include "host/run/options.h"

namespace host {

// Waits for the first click or key (unless the page restarts the show),
// then runs the program live; never returns (the program ends through
// pc::Terminate, which hands the exit code to the page).
[[noreturn]] void RunWebLive(const Options& options);

}  // namespace host
