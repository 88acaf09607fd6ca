// SPDX-License-Identifier: GPL-2.0-or-later
// What a player program adds to the music kit's song: an end (the song's
// length, some passes of it, or a time) with a fade over its last two
// seconds, pause, and jumps between the order entries played. The same
// replay on the same timer tick as the program's music (music.h); MusicStop
// ends it, MusicInit forgets it, and the kit's observer hears it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hsc/hsc_length.h"
#include "pc/contract/timer.h"

namespace music {

// The fade into a song's end: over this much song time before it (all of a
// shorter song), from full loudness to the quietest.
inline constexpr pc::EmuTime kMusicEndFade_ps = 2 * pc::kPsPerSecond;

struct MusicSongPosition {
  pc::EmuTime elapsed_ps;  // song time, 0..end_ps
  pc::EmuTime end_ps;
  int position;  // among the entries played (0-based), -1 when not among them
  int entries;   // entries played in one pass (0: no length given)
  int order_index;
  int pattern;  // the order entry's value (kOrderEnd past the file)
  int row;      // the row played last, -1 before the first
  int speed;
  bool paused;
  bool finished;
  int pass;  // 1 for the first time through the order list, then 2, ...
  // Each channel's instrument, and whether its key is on.
  uint8_t instruments[hsc::kChannelCount];
  bool keyed[hsc::kChannelCount];
};

// Starts `module` (kept alive by the caller while it plays, like `length`)
// at pc::Now(): start-up writes at once, the first row at the next tick, the
// end after end_ps of song time. `length` (the module's, may be null: no
// jumps) gives the entries to jump between.
void MusicPlaySong(const uint8_t* module, size_t size, const hsc::HscSongLength* length,
                   pc::EmuTime end_ps);
// Pause silences at once; resume rewrites the channels and plays on from the
// same row. The song's time stands still while paused.
void MusicSetPaused(bool paused);
bool MusicPaused();
// To the previous (-1) or next (+1) entry played, from its first row, at the
// song time that entry starts; before the first entry it restarts the first,
// past the last it stays on the last. The fade follows the song time.
void MusicStepEntry(int delta);
// Moves the end to end_ps of song time (the fade with it); an end already
// passed ends the song at the next tick.
void MusicSetEnd(pc::EmuTime end_ps);
MusicSongPosition MusicSongNow();

}  // namespace music
