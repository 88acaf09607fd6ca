// SPDX-License-Identifier: GPL-2.0-or-later
// The music kit's timer-tick handler and the program's three operations: the
// HSC-Tracker replay core on the PC timer tick, writing the AdLib card's
// ports.
#include "music/music.h"

#include "hsc/hsc_player.h"
#include "music/music_state.h"
#include "pc/contract/ports.h"
#include "pc/contract/timer.h"

namespace music {

MusicState g_music;

namespace {

// The host's, not the kit's: it outlives every MusicInit.
const MusicObserver* g_observer = nullptr;

void TellTick(int64_t tick) {
  if (g_observer && g_observer->on_tick) g_observer->on_tick(g_observer->context, tick);
}

void WriteAdlib(void*, uint8_t reg, uint8_t value) {
  pc::OutPort(pc::kOplIndexPort, reg);
  pc::OutPort(pc::kOplDataPort, value);
}

void OnSongLoop(void*) {
  if (g_observer && g_observer->on_song_loop) g_observer->on_song_loop(g_observer->context);
}

void OnTimerTick() {
  if (!g_music.playing || g_music.paused || g_music.finished) return;
  int step = g_music.fade_step;
  if (g_music.end_rule) {
    step = g_music.end_rule();
    // Faded out by now; the silencing writes come with MusicStop, after any
    // capture has ended exactly here.
    if (step == kMusicSongOver) {
      g_music.finished = true;
      return;
    }
  }
  TellTick(++g_music.ticks_played);
  if (g_music.fading && step < hsc::kFadeSteps) ++step;
  // Rewritten when the step changes, either way: a player's jump back out of
  // its fade is at full loudness again.
  if (step != g_music.fade_step) {
    g_music.fade_step = step;
    hsc::HscSetAttenuation(g_music.player, hsc::HscFadeAttenuation(step));
  }
  if (g_music.player.countdown_ticks == 1) {
    g_music.last_row = g_music.player.row;
    g_music.last_entry = g_music.player.order_index;
  }
  hsc::HscTick(g_music.player);
}

}  // namespace

bool MusicStart(const uint8_t* module, size_t size) {
  g_music.last_row = -1;
  TellTick(0);
  if (!hsc::HscStart(g_music.player, module, size, WriteAdlib, OnSongLoop, nullptr)) {
    g_music.finished = true;
    return false;
  }
  g_music.playing = true;
  // Installed last: the start-up writes take time, and a tick that falls
  // inside them must not play the first row early.
  pc::SetTimerHandler(OnTimerTick);
  return true;
}

void MusicInit() {
  pc::SetTimerHandler(nullptr);
  g_music = MusicState{};
}

void MusicPlay(const uint8_t* module, size_t size) {
  MusicInit();
  MusicStart(module, size);
}

void MusicFade() {
  if (g_music.playing) g_music.fading = true;
}

void MusicStop() {
  pc::SetTimerHandler(nullptr);
  if (g_music.playing && !g_music.finished) hsc::HscSilence(g_music.player);
  g_music.playing = false;
  g_music.finished = true;
}

void MusicSetObserver(const MusicObserver* observer) {
  g_observer = observer;
}

}  // namespace music
