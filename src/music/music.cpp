// The music kit's three operations: the HSC-Tracker replay core on the PC
// timer tick, writing the AdLib card's ports.
#include "music/music.h"

#include "hsc/hsc_player.h"
#include "pc/clock.h"
#include "pc/port_bus.h"

namespace music {

namespace {

struct MusicState {
  hsc::HscPlayer player;
  bool playing;
  bool fading;
  int fade_step;
  int64_t ticks_played;
};
MusicState g_music;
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
  if (!g_music.playing) return;
  ++g_music.ticks_played;
  TellTick(g_music.ticks_played);
  if (g_music.fading && g_music.fade_step < hsc::kFadeSteps) {
    ++g_music.fade_step;
    hsc::HscSetAttenuation(g_music.player, hsc::HscFadeAttenuation(g_music.fade_step));
  }
  hsc::HscTick(g_music.player);
}

}  // namespace

void MusicInit() {
  pc::SetTimerHandler(nullptr);
  g_music = MusicState{};
}

void MusicPlay(const uint8_t* module, size_t size) {
  pc::SetTimerHandler(nullptr);
  g_music = MusicState{};
  TellTick(0);
  if (!hsc::HscStart(g_music.player, module, size, WriteAdlib, OnSongLoop, nullptr)) return;
  g_music.playing = true;
  // Installed last: the start-up writes take time, and a tick that falls
  // inside them must not play the first row early.
  pc::SetTimerHandler(OnTimerTick);
}

void MusicFade() {
  if (g_music.playing) g_music.fading = true;
}

void MusicStop() {
  pc::SetTimerHandler(nullptr);
  if (!g_music.playing) return;
  g_music.playing = false;
  hsc::HscSilence(g_music.player);
}

void MusicSetObserver(const MusicObserver* observer) {
  g_observer = observer;
}

const MusicObserver* MusicCurrentObserver() {
  return g_observer;
}

}  // namespace music
