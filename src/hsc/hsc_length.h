// SPDX-License-Identifier: GPL-2.0-or-later
// Where a song ends: the replay run silently, tick by tick (no chip, no
// clock), until the order position comes back to an entry already played —
// the end of the list going back to entry 0, or a jump marker into an entry
// already played. Every entry is entered at row 0, so the entry alone tells
// a return. Along the way: the entries in the order they are played, the
// player's state as each one starts (to jump there later), and what the
// player had to handle that is out of range.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hsc/hsc_check.h"
#include "hsc/hsc_player.h"

namespace hsc {

// The order index is one byte wide: no song enters more entries than that.
inline constexpr int kHscMaxEntriesPlayed = 256;

struct HscEntryStart {
  uint8_t entry;    // order index
  int64_t tick;     // the tick (1 = the first after HscStart) that plays its row 0
  HscPlayer state;  // the player just before that tick (sink: the finder's own)
};

struct HscSongLength {
  // The tick that would play the first row of the repeat: playing once lasts
  // from HscStart to this tick. When capped, cap_ticks + 1.
  int64_t end_tick;
  bool capped;
  // The entry the song returns to, and the tick at which it was first played:
  // each further pass lasts end_tick - loop_tick.
  uint8_t return_entry;
  int64_t loop_tick;
  int entries_played;
  HscEntryStart starts[kHscMaxEntriesPlayed];
  HscWarnings warnings;  // the layout's and the replay's
};

// Plays `module` silently for at most cap_ticks ticks. False (out untouched)
// when the player refuses the module (shorter than kHscMinModuleBytes).
bool HscFindLength(const uint8_t* module, size_t size, int64_t cap_ticks, HscSongLength& out);

// The position in `length.starts` of the entry the player is in (-1: none).
int HscEntryPosition(const HscSongLength& length, uint8_t order_index);

// Puts `player` at the start of entries_played position `position`: its
// state as the finder saw it there, keeping the player's own module (the
// same bytes), sink, listener, context and attenuation, and rewrites every channel to the chip
// (keys off).
void HscJumpToEntry(HscPlayer& player, const HscSongLength& length, int position);

}  // namespace hsc
