// SPDX-License-Identifier: GPL-2.0-or-later
// The intro's song as the chip hears it: every register write the replay makes
// over a stretch of emulated time, stamped with the sample it falls before.
// Shared by the fast path's bit-identity test and the synthesizer benchmark.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "hsc/hsc_player.h"
#include "intro/resources.h"
#include "opl2/opl2.h"

namespace song_writes {

inline constexpr int64_t kPitClockHz = 1'193'182;
inline constexpr int64_t kTimerDivisor = 65'536;  // the BIOS's 18.2 Hz tick

struct Write {
  uint32_t sample;  // written just before this sample is rendered
  uint8_t reg;
  uint8_t value;
};

struct Recording {
  std::vector<Write> writes;
  uint32_t current_sample;
};

inline void Record(void* context, uint8_t reg, uint8_t value) {
  auto* r = static_cast<Recording*>(context);
  r->writes.push_back({r->current_sample, reg, value});
}

// The writes of `seconds` of a module from its start, one replay tick every
// 65,536 PIT clocks.
inline std::vector<Write> ModuleSong(const uint8_t* module, size_t size, double seconds) {
  Recording r{{}, 0};
  hsc::HscPlayer player;
  if (!hsc::HscStart(player, module, size, Record, nullptr, &r)) return {};
  const int64_t end_sample = static_cast<int64_t>(seconds * opl::kOplRateHz);
  for (int64_t tick = 1;; ++tick) {
    const int64_t at = tick * kTimerDivisor * opl::kOplRateHz / kPitClockHz;
    if (at >= end_sample) break;
    r.current_sample = static_cast<uint32_t>(at);
    hsc::HscTick(player);
  }
  return r.writes;
}

// The same for the intro's song.
inline std::vector<Write> IntroSong(double seconds) {
  return ModuleSong(intro::SongModule, intro::kSongModuleSize, seconds);
}

inline uint32_t SamplesOf(double seconds) {
  return static_cast<uint32_t>(seconds * opl::kOplRateHz);
}

// Plays `writes` into any chip: `write(reg, value)` and `render(out, count)`,
// into `out` of `total` samples.
template <typename WriteFn, typename RenderFn>
void Play(const std::vector<Write>& writes, int16_t* out, uint32_t total, WriteFn write,
          RenderFn render) {
  uint32_t done = 0;
  for (const Write& w : writes) {
    if (w.sample > done) {
      render(out + done, w.sample - done);
      done = w.sample;
    }
    write(w.reg, w.value);
  }
  if (total > done) render(out + done, total - done);
}

}  // namespace song_writes
