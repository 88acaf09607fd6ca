// SPDX-License-Identifier: GPL-2.0-or-later
// The kit's one song on the timer tick, whoever started it: the program
// (music.h) or a player program (music_song.h). Only the kit's own files
// include this.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hsc/hsc_length.h"
#include "hsc/hsc_player.h"
#include "pc/contract/timer.h"

namespace music {

struct MusicState {
  hsc::HscPlayer player;
  bool playing;   // from the start until MusicStop
  bool finished;  // a player's song past its end, or a module the player refused
  bool paused;
  bool fading;           // MusicFade: one step quieter a tick
  int fade_step;         // 0..hsc::kFadeSteps, as the player's attenuation now has it
  int64_t ticks_played;  // timer ticks handled, for the observer

  // A player's song ends, fading over its last seconds, by song time: at
  // each tick the handler asks `end_rule` (music_song.cpp) for the fade step
  // due, or kMusicSongOver. The program's songs have no end (nullptr), and
  // its own build, on a PC whose clock is its hardware's, no such rule.
  int (*end_rule)();
  pc::EmuTime start;                 // song time 0 on the clock (moves on pause and jump)
  pc::EmuTime paused_at;             // the clock when the pause began
  pc::EmuTime end_ps;                // song time at which the song ends
  const hsc::HscSongLength* length;  // its order entries, for jumps; may be null
  int last_row;                      // the row played last, -1 before the first
  uint8_t last_entry;                // ... and its order entry
};
extern MusicState g_music;

inline constexpr int kMusicSongOver = -1;

// The song as both kinds start it, after MusicInit and the song's own
// fields: the start-up writes told as tick 0 and made at once, the first row
// at the next tick. False when the player refuses the module (nothing then
// on the timer tick).
bool MusicStart(const uint8_t* module, size_t size);

}  // namespace music
