// SPDX-License-Identifier: GPL-2.0-or-later
// The music kit's three operations, as the program calls them: an HSC-Tracker
// player driven by the PC timer tick, writing the AdLib card's ports.
#pragma once

#include <cstddef>
#include <cstdint>

namespace music {

// The kit's own start-up: nothing playing, nothing on the timer tick.
void MusicInit();
// Returns at once; the song starts at the next timer tick and loops until
// stopped. The module is read in place while it plays.
void MusicPlay(const uint8_t* module, size_t size);
// Returns at once; from the next tick the loudness falls in 63 equal steps,
// one a tick, to silence. The song keeps running silently.
void MusicFade();
// Silences the card at once and takes the player off the timer tick (a
// player's song that has reached its end is silent already).
void MusicStop();

// What a host that records the music hears from the kit. The program never
// sets one; the host does before the program runs, and MusicInit keeps it.
struct MusicObserver {
  void* context;
  // The writes that follow belong to tick n: 0 for what MusicPlay writes,
  // n for the n-th timer tick after it.
  void (*on_tick)(void* context, int64_t tick);
  // The start of the tick in which the song first starts over from its first
  // order entry (the loop point of a capture).
  void (*on_song_loop)(void* context);
};
// nullptr: nobody listens. A player's song (music_song.h) is told the same.
void MusicSetObserver(const MusicObserver* observer);

}  // namespace music
