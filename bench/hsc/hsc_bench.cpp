// SPDX-License-Identifier: GPL-2.0-or-later
// The player's cost per tick on the host: the core alone on its busiest rows,
// and the whole kit playing one emulated second on the emulated PC, as the
// program plays it and as a player's song with an end (in its fade, and
// before it).
#include <benchmark/benchmark.h>

#include <limits>
#include <vector>

#include "hsc/hsc_player.h"
#include "music/music.h"
#include "music/music_song.h"
#include "pc/adlib.h"
#include "pc/clock.h"
#include "pc/host_hooks.h"
#include "pc/machine.h"

namespace {

// Speed 1, a new note with a slide on all nine channels every row, and a
// fine-tune on every instrument: the most a row can write.
std::vector<uint8_t> BusiestModule() {
  std::vector<uint8_t> m(hsc::kPatternsOffset + hsc::kPatternBytes, 0);
  for (int i = 0; i < hsc::kInstrumentCount; ++i) {
    uint8_t* rec = &m[i * hsc::kInstrumentBytes];
    rec[2] = 0x10, rec[4] = 0xF2, rec[5] = 0xF2, rec[8] = 0x01, rec[11] = 0x20;
  }
  for (size_t i = 0; i < hsc::kOrderListEntries; ++i) m[hsc::kOrderListOffset + i] = 0xFF;
  m[hsc::kOrderListOffset] = 0;
  for (int row = 0; row < hsc::kRowsPerPattern; ++row)
    for (int c = 0; c < hsc::kChannelCount; ++c) {
      size_t at = hsc::kPatternsOffset + row * hsc::kRowBytes + c * hsc::kCellBytes;
      m[at] = static_cast<uint8_t>(1 + (row * 7 + c * 5) % 96);
      m[at + 1] = c == 0 ? 0xF0 : 0x13;
    }
  return m;
}

void CountWrite(void* count, uint8_t, uint8_t) {
  ++*static_cast<int64_t*>(count);
}

void BM_HscTickBusiestRow(benchmark::State& state) {
  std::vector<uint8_t> module = BusiestModule();
  hsc::HscPlayer player{};
  int64_t writes = 0;
  hsc::HscStart(player, module.data(), module.size(), CountWrite, nullptr, &writes);
  for (auto _ : state) {
    hsc::HscTick(player);
    benchmark::DoNotOptimize(writes);
  }
  state.counters["writes/tick"] =
      benchmark::Counter(static_cast<double>(writes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HscTickBusiestRow);

// One emulated second of the kit on the emulated PC (18 ticks, every write
// through the AdLib ports), with nothing listening.
void BM_MusicOneEmulatedSecond(benchmark::State& state) {
  std::vector<uint8_t> module = BusiestModule();
  pc::ResetMachine();
  pc::DetachHost();
  music::MusicInit();
  music::MusicPlay(module.data(), module.size());
  for (auto _ : state) pc::AdvanceTo(pc::Now() + pc::kPsPerSecond);
  music::MusicStop();
}
BENCHMARK(BM_MusicOneEmulatedSecond);

// The same as a player's song whose end never comes within the run: the end
// rule asked at every tick.
void BM_MusicSongOneEmulatedSecond(benchmark::State& state) {
  std::vector<uint8_t> module = BusiestModule();
  pc::ResetMachine();
  pc::DetachHost();
  music::MusicPlaySong(module.data(), module.size(), nullptr,
                       std::numeric_limits<pc::EmuTime>::max() / 2);
  for (auto _ : state) pc::AdvanceTo(pc::Now() + pc::kPsPerSecond);
  music::MusicStop();
}
BENCHMARK(BM_MusicSongOneEmulatedSecond);

// A player's song as short as its fade: the start-up writes, then every
// tick's levels rewritten one step quieter, to the end (two emulated seconds).
void BM_MusicSongFadingToItsEnd(benchmark::State& state) {
  std::vector<uint8_t> module = BusiestModule();
  pc::ResetMachine();
  pc::DetachHost();
  for (auto _ : state) {
    music::MusicPlaySong(module.data(), module.size(), nullptr, music::kMusicEndFade_ps);
    pc::AdvanceTo(pc::Now() + music::kMusicEndFade_ps);
    music::MusicStop();
  }
}
BENCHMARK(BM_MusicSongFadingToItsEnd);

}  // namespace
