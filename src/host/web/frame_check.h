// SPDX-License-Identifier: GPL-2.0-or-later
// The page's frame-exactness run: the show in frame pace, as fast as the
// page can, every frame's hash and the music's handed to the page in the
// same lines as the native golden run's file, so a test can compare them.
#pragma once

#include "host/run/options.h"

namespace host {

// Never returns (the program ends through pc::Terminate).
[[noreturn]] void RunFrameCheck(const Options& options);

}  // namespace host
