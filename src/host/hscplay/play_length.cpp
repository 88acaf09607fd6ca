// SPDX-License-Identifier: GPL-2.0-or-later
// The play length in emulated time.
#include "host/hscplay/play_length.h"

namespace hscplay {

// Converts timer ticks to emulated time and adds up a song's passes.
pc::EmuTime TicksToPs(int64_t ticks) {
  return ticks <= 0 ? 0 : pc::TimerTickTime(ticks);
}

int64_t SearchCapTicks() {
  return kSearchCapMinutes * 60 * pc::kPitClockHz / pc::kPitDivisor;
}

pc::EmuTime PlayLength(const hsc::HscSongLength& length, int loops) {
  int64_t ticks = length.end_tick;
  // End tick 1000, loop tick 200 and three loops give 1000 + 2 × 800 = 2600 ticks; a capped length
  // counts once.
  if (!length.capped && loops > 1)
    ticks += static_cast<int64_t>(loops - 1) * (length.end_tick - length.loop_tick);
  return TicksToPs(ticks);
}

}  // namespace hscplay
