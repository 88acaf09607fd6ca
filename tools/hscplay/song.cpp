// The song on the timer tick: ticks, fade, end, pause and jumps.
#include "song.h"

#include "hsc/hsc_player.h"
#include "music/music.h"
#include "pc/port_bus.h"

namespace hscplay {
namespace {

struct SongState {
  hsc::HscPlayer player;
  const hsc::HscSongLength* length;
  bool playing;
  bool paused;
  bool finished;
  pc::EmuTime start;      // song time 0 on the emulated clock (moves on pause and jump)
  pc::EmuTime paused_at;  // the clock when the pause began
  pc::EmuTime end_ps;     // song time at which it ends
  int64_t ticks;          // timer ticks handled, for the captures
  int last_row;
  uint8_t last_entry;
};
SongState g_song;

void WriteAdlib(void*, uint8_t reg, uint8_t value) {
  pc::OutPort(pc::kOplIndexPort, reg);
  pc::OutPort(pc::kOplDataPort, value);
}

void TellLoop(void*) {
  const music::MusicObserver* o = music::MusicCurrentObserver();
  if (o && o->on_song_loop) o->on_song_loop(o->context);
}

void TellTick(int64_t tick) {
  const music::MusicObserver* o = music::MusicCurrentObserver();
  if (o && o->on_tick) o->on_tick(o->context, tick);
}

pc::EmuTime SongTime() {
  const pc::EmuTime now = g_song.paused ? g_song.paused_at : pc::Now();
  return now - g_song.start;
}

// Fade step 0..kFadeSteps: none until the last kFadeOut_ps, then rising
// evenly to the quietest at the end.
int FadeStep(pc::EmuTime song_time) {
  const pc::EmuTime fade_length = g_song.end_ps < kFadeOut_ps ? g_song.end_ps : kFadeOut_ps;
  const pc::EmuTime into = song_time - (g_song.end_ps - fade_length);
  if (into <= 0 || fade_length <= 0) return 0;
  const __int128 step = static_cast<__int128>(into) * hsc::kFadeSteps / fade_length + 1;
  return step > hsc::kFadeSteps ? hsc::kFadeSteps : static_cast<int>(step);
}

void OnTimerTick() {
  if (!g_song.playing || g_song.paused || g_song.finished) return;
  const pc::EmuTime song_time = SongTime();
  // Faded out by now; the silencing writes come with SongStop, after any
  // capture has ended exactly here.
  if (song_time >= g_song.end_ps) {
    g_song.finished = true;
    return;
  }
  TellTick(++g_song.ticks);
  const int step = FadeStep(song_time);
  if (step != 0) hsc::HscSetAttenuation(g_song.player, hsc::HscFadeAttenuation(step));
  if (g_song.player.countdown_ticks == 1) {
    g_song.last_row = g_song.player.row;
    g_song.last_entry = g_song.player.order_index;
  }
  hsc::HscTick(g_song.player);
}

}  // namespace

pc::EmuTime TicksToPs(int64_t ticks) {
  return ticks <= 0 ? 0 : pc::TimerTickTime(ticks);
}

int64_t SearchCapTicks() {
  return kSearchCapMinutes * 60 * pc::kPitClockHz / pc::kPitDivisor;
}

pc::EmuTime PlayLength(const hsc::HscSongLength& length, int loops) {
  int64_t ticks = length.end_tick;
  if (!length.capped && loops > 1)
    ticks += static_cast<int64_t>(loops - 1) * (length.end_tick - length.loop_tick);
  return TicksToPs(ticks);
}

void SongStart(const uint8_t* module, size_t size, const hsc::HscSongLength* length,
               pc::EmuTime end_ps) {
  pc::SetTimerHandler(nullptr);
  g_song = SongState{};
  g_song.length = length;
  g_song.end_ps = end_ps;
  g_song.last_row = -1;
  g_song.start = pc::Now();
  TellTick(0);
  if (!hsc::HscStart(g_song.player, module, size, WriteAdlib, TellLoop, nullptr)) {
    g_song.finished = true;
    return;
  }
  g_song.playing = true;
  // After the start-up writes: a tick inside them must not play the first row early.
  pc::SetTimerHandler(OnTimerTick);
}

void SongStop() {
  pc::SetTimerHandler(nullptr);
  if (g_song.playing && !g_song.finished) hsc::HscSilence(g_song.player);
  g_song.playing = false;
  g_song.finished = true;
}

void SongSetPaused(bool paused) {
  if (!g_song.playing || g_song.finished || paused == g_song.paused) return;
  if (paused) {
    g_song.paused_at = pc::Now();
    g_song.paused = true;
    hsc::HscSilence(g_song.player);
  } else {
    g_song.start += pc::Now() - g_song.paused_at;
    g_song.paused = false;
    hsc::HscRewriteChannels(g_song.player);
  }
}

bool SongPaused() {
  return g_song.paused;
}

void SongStep(int delta) {
  if (!g_song.playing || g_song.finished || g_song.length == nullptr) return;
  const hsc::HscSongLength& length = *g_song.length;
  const uint8_t heard = g_song.last_row >= 0 ? g_song.last_entry : g_song.player.order_index;
  int target = hsc::HscEntryPosition(length, heard) + delta;
  if (target < 0) target = 0;
  if (target >= length.entries_played) target = length.entries_played - 1;
  hsc::HscJumpToEntry(g_song.player, length, target);
  // The target's first row plays at the next tick, at the song time it has
  // in the song.
  const pc::EmuTime next_tick = pc::TimerTickTime(pc::TimerTicksSinceStart() + 1);
  g_song.start = next_tick - TicksToPs(length.starts[target].tick);
  if (g_song.paused) hsc::HscSilence(g_song.player);
  g_song.last_row = -1;
}

SongPosition SongNow() {
  SongPosition p{};
  p.elapsed_ps = g_song.playing ? SongTime() : 0;
  if (p.elapsed_ps < 0) p.elapsed_ps = 0;
  if (p.elapsed_ps > g_song.end_ps) p.elapsed_ps = g_song.end_ps;
  p.end_ps = g_song.end_ps;
  p.entries = g_song.length ? g_song.length->entries_played : 0;
  const uint8_t entry = g_song.last_row >= 0 ? g_song.last_entry : g_song.player.order_index;
  p.order_index = entry;
  p.position = g_song.length ? hsc::HscEntryPosition(*g_song.length, entry) : -1;
  const size_t at = hsc::kOrderListOffset + entry;
  p.pattern = g_song.player.module && at < g_song.player.module_size ? g_song.player.module[at]
                                                                     : hsc::kOrderEnd;
  p.row = g_song.last_row;
  p.speed = g_song.player.speed_ticks;
  p.paused = g_song.paused;
  p.finished = g_song.finished;
  return p;
}

void SongReset() {
  pc::SetTimerHandler(nullptr);
  g_song = SongState{};
}

}  // namespace hscplay
