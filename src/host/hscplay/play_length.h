// SPDX-License-Identifier: GPL-2.0-or-later
// How long hscplay plays a module: the song's own length for N passes, found
// by a search that gives up after thirty minutes of song.
#pragma once

#include <cstdint>

#include "hsc/hsc_length.h"
#include "pc/clock.h"

namespace hscplay {

inline constexpr int kSearchCapMinutes = 30;

// The timer ticks in `ps` of emulated time (the BIOS rate; none for 0 or
// fewer).
pc::EmuTime TicksToPs(int64_t ticks);
int64_t SearchCapTicks();

// The song's own length in emulated time for `loops` passes: the first pass
// to its end tick, each further pass from the entry it returns to.
pc::EmuTime PlayLength(const hsc::HscSongLength& length, int loops);

}  // namespace hscplay
