// SPDX-License-Identifier: GPL-2.0-or-later
// A player's song on the kit's timer tick: its end, pause and jumps.
#include "music/music_song.h"

#include "hsc/hsc_player.h"
#include "music/music.h"
#include "music/music_state.h"
#include "pc/clock.h"

namespace music {
namespace {

constexpr uint16_t kKeyOnWord = 0x2000;  // the B0h key-on bit in a channel's pitch word

pc::EmuTime SongTime() {
  const pc::EmuTime now = g_music.paused ? g_music.paused_at : pc::Now();
  return now - g_music.start;
}

// The order entry being heard: that of the row played last, or before the
// first row (and after a jump) the one about to play.
uint8_t EntryHeard() {
  return g_music.last_row >= 0 ? g_music.last_entry : g_music.player.order_index;
}

bool Running() {
  return g_music.playing && !g_music.finished;
}

// At a tick: kMusicSongOver from the end on; before it the fade step, none
// until the last kMusicEndFade_ps (all of a shorter song), then rising
// evenly to the quietest at the end.
int EndRule() {
  const pc::EmuTime song_time = SongTime();
  if (song_time >= g_music.end_ps) return kMusicSongOver;
  const pc::EmuTime fade_length =
      g_music.end_ps < kMusicEndFade_ps ? g_music.end_ps : kMusicEndFade_ps;
  const pc::EmuTime into = song_time - (g_music.end_ps - fade_length);
  if (into <= 0 || fade_length <= 0) return 0;
  // into < fade_length <= 2 s: the product stays far inside 64 bits.
  const int64_t step = into * hsc::kFadeSteps / fade_length + 1;
  return step > hsc::kFadeSteps ? hsc::kFadeSteps : static_cast<int>(step);
}

}  // namespace

void MusicPlaySong(const uint8_t* module, size_t size, const hsc::HscSongLength* length,
                   pc::EmuTime end_ps) {
  MusicInit();
  g_music.end_rule = EndRule;
  g_music.start = pc::Now();
  g_music.end_ps = end_ps;
  g_music.length = length;
  MusicStart(module, size);
}

void MusicSetPaused(bool paused) {
  if (!Running() || paused == g_music.paused) return;
  if (paused) {
    g_music.paused_at = pc::Now();
    g_music.paused = true;
    hsc::HscSilence(g_music.player);
  } else {
    g_music.start += pc::Now() - g_music.paused_at;
    g_music.paused = false;
    hsc::HscRewriteChannels(g_music.player);
  }
}

bool MusicPaused() {
  return g_music.paused;
}

void MusicStepEntry(int delta) {
  if (!Running() || g_music.length == nullptr) return;
  const hsc::HscSongLength& length = *g_music.length;
  int target = hsc::HscEntryPosition(length, EntryHeard()) + delta;
  if (target < 0) target = 0;
  if (target >= length.entries_played) target = length.entries_played - 1;
  hsc::HscJumpToEntry(g_music.player, length, target);
  // The target's first row plays at the next tick, at the song time it has
  // in the song.
  const pc::EmuTime next_tick = pc::TimerTickTime(pc::TimerTicksSinceStart() + 1);
  g_music.start = next_tick - pc::TimerTickTime(length.starts[target].tick);
  if (g_music.paused) hsc::HscSilence(g_music.player);
  g_music.last_row = -1;
}

void MusicSetEnd(pc::EmuTime end_ps) {
  g_music.end_ps = end_ps;
}

MusicSongPosition MusicSongNow() {
  MusicSongPosition p{};
  p.elapsed_ps = g_music.playing ? SongTime() : 0;
  if (p.elapsed_ps < 0) p.elapsed_ps = 0;
  if (p.elapsed_ps > g_music.end_ps) p.elapsed_ps = g_music.end_ps;
  p.end_ps = g_music.end_ps;
  p.entries = g_music.length ? g_music.length->entries_played : 0;
  const uint8_t entry = EntryHeard();
  p.order_index = entry;
  p.position = g_music.length ? hsc::HscEntryPosition(*g_music.length, entry) : -1;
  p.pattern = hsc::HscOrderEntry(g_music.player, entry);
  p.row = g_music.last_row;
  p.speed = g_music.player.speed_ticks;
  p.paused = g_music.paused;
  p.finished = g_music.finished;
  p.pass = g_music.player.loops_started + 1;
  for (int c = 0; c < hsc::kChannelCount; ++c) {
    p.instruments[c] = g_music.player.channels[c].instrument;
    p.keyed[c] = g_music.player.channels[c].pitch_word & kKeyOnWord;
  }
  return p;
}

}  // namespace music
