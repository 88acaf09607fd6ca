// The song being played: the replay core on the emulated PC's timer tick,
// writing the AdLib card's ports as the music kit does, with what a player
// program adds — an end (the song's length, N passes, or a time), a fade over
// the last two seconds, pause, and jumps between order entries. Captures hear
// it through the music kit's observer, as they hear the kit.
#pragma once

#include <cstdint>
#include <memory>

#include "hsc/hsc_length.h"
#include "pc/clock.h"

namespace hscplay {

inline constexpr pc::EmuTime kFadeOut_ps = 2 * pc::kPsPerSecond;
inline constexpr int kSearchCapMinutes = 30;

// The timer ticks in `ps` of emulated time, and back (the BIOS rate).
pc::EmuTime TicksToPs(int64_t ticks);
int64_t SearchCapTicks();

// The song's own length in emulated time for `loops` passes: the first pass
// to its end tick, each further pass from the entry it returns to.
pc::EmuTime PlayLength(const hsc::HscSongLength& length, int loops);

struct SongPosition {
  pc::EmuTime elapsed_ps;
  pc::EmuTime end_ps;
  int position;  // among the entries played (0-based), -1 before the first row
  int entries;
  int order_index;
  int pattern;
  int row;  // the row played last
  int speed;
  bool paused;
  bool finished;
};

// Starts `module` (kept alive by the caller while it plays) at pc::Now():
// start-up writes at once, the first row at the next tick, the end after
// end_ps of song time. Installs the timer handler.
void SongStart(const uint8_t* module, size_t size, const hsc::HscSongLength* length,
               pc::EmuTime end_ps);
// Silences the card and takes the song off the timer tick.
void SongStop();
// Pause silences at once; resume rewrites the channels and plays on from the
// same row. The song's time stands still while paused.
void SongSetPaused(bool paused);
bool SongPaused();
// To the previous (-1) or next (+1) entry played, from its first row, at the
// song time that entry starts; before the first entry it restarts the first,
// past the last it stays on the last.
void SongStep(int delta);
SongPosition SongNow();
// Back to nothing playing (tests).
void SongReset();

}  // namespace hscplay
