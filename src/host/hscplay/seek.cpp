// SPDX-License-Identifier: GPL-2.0-or-later
// The silent play to a moment of the song.
#include "host/hscplay/seek.h"

#include <vector>

#include "host/hscplay/play_length.h"
#include "host/sound/opl_timeline.h"
#include "host/sound/sample_time.h"
#include "hsc/hsc_player.h"
#include "music/music.h"
#include "music/music_song.h"
#include "pc/host_hooks.h"
#include "pc/machine.h"

namespace hscplay {
namespace {

// Finds and reaches moments of a song by playing it from the start. PlaySilentlyTo runs the
// machine with a listener that renders and discards the sound up to each write before applying it,
// so the write lands at its own sample. RowTime leaves the machine alone and steps a separate
// player whose writes are dropped.
constexpr size_t kChunkSamples = 4096;

void RenderUnheardTo(host::OplTimeline& timeline, int64_t sample) {
  int16_t unheard[kChunkSamples];
  while (host::OplTimelineRender(timeline, sample, unheard, kChunkSamples) > 0) {
  }
}

void OnWrite(void* context, pc::EmuTime time, uint8_t reg, uint8_t value) {
  auto& timeline = *static_cast<host::OplTimeline*>(context);
  RenderUnheardTo(timeline, host::SampleAtTime(time, opl::kOplRateHz));
  host::OplTimelineWrite(timeline, reg, value);
}

void IgnoreWrite(void*, uint8_t, uint8_t) {}

}  // namespace

void PlaySilentlyTo(const Module& module, const hsc::HscSongLength& length, pc::EmuTime end_ps,
                    pc::EmuTime target, opl::Opl2& chip) {
  host::OplTimeline timeline;
  host::OplTimelineReset(timeline, host::ChipOutput::kLinear);
  pc::ResetMachine();
  music::MusicInit();
  const bool listening = pc::AddOplListener(OnWrite, &timeline);
  music::MusicPlaySong(module.bytes.data(), module.bytes.size(), &length, end_ps);
  pc::AdvanceTo(target);
  // The last write may lie before the target; this brings the chip the rest of the way.
  RenderUnheardTo(timeline, host::SampleAtTime(target, opl::kOplRateHz));
  // The listener holds a pointer to the local timeline, so it must go before the return.
  if (listening) pc::RemoveOplListener(OnWrite, &timeline);
  chip = timeline.chip;
}

pc::EmuTime RowTime(const Module& module, pc::EmuTime now, int delta) {
  hsc::HscPlayer player;
  if (!hsc::HscStart(player, module.bytes.data(), module.bytes.size(), IgnoreWrite, nullptr,
                     nullptr))
    return 0;
  // The ticks that play a row, up to `delta` rows past `now`.
  std::vector<int64_t> rows;
  int current = -1;
  const int64_t cap = SearchCapTicks();
  for (int64_t tick = 1; tick <= cap; ++tick) {
    // Must be read before HscTick, which plays the row.
    if (player.countdown_ticks <= 1) {
      // The first row later than now makes the one before it current: with rows at ticks 1, 7 and
      // 13 and now at tick 8, tick 13 sets current to 1. A row starting exactly at now is already
      // current.
      if (TicksToPs(tick) > now && current < 0) current = static_cast<int>(rows.size()) - 1;
      rows.push_back(tick);
      if (current >= 0 && static_cast<int>(rows.size()) > current + delta + 1) break;
    }
    hsc::HscTick(player);
  }
  if (rows.empty()) return 0;
  // No later row turned up before the cap, so the last one found is current.
  if (current < 0) current = static_cast<int>(rows.size()) - 1;
  const int index = current + delta;
  if (index < 0) return 0;
  // Past the last row found, the answer stays at that row.
  if (index >= static_cast<int>(rows.size())) return TicksToPs(rows.back());
  return TicksToPs(rows[static_cast<size_t>(index)]);
}

}  // namespace hscplay
