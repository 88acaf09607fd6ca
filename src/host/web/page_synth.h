// SPDX-License-Identifier: GPL-2.0-or-later
// The page's music crosses to its sound output as timed OPL2 register writes
// (host/sound/live_sound.h's TimedOplWrite, byte for byte), at most this many
// to a message: the output's instance of the module takes them in a block of
// its memory that large (page_synth.cpp).
#pragma once

#include "host/sound/live_sound.h"

namespace host {

inline constexpr int kPageSynthWrites = 1024;
static_assert(sizeof(TimedOplWrite) == 16,
              "page/intro.js and sound_worklet.js take 16 bytes a write");

}  // namespace host
