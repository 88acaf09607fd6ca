// SPDX-License-Identifier: GPL-2.0-or-later
// Rendering a module to files (WAV, opl-log, VGM, DRO, one WAV per channel)
// on the emulated clock, as fast as the host can.
#pragma once

#include <cstdint>
#include <string>

#include "host/hscplay/module_file.h"
#include "host/hscplay/options.h"
#include "hsc/hsc_length.h"
#include "pc/clock.h"

namespace hscplay {

enum class RenderResult {
  kDone,     // every file whole and in place
  kFailed,   // said on stderr in one line; the file that failed is removed,
             // any other is whole
  kStopped,  // a stop signal: what was rendered is whole and in place
};

// The emulated time of --seconds: that of round(seconds × 49,716) samples of
// the chip, so that a rendering holds exactly that many.
pc::EmuTime RenderLength(double seconds);

// What of the song a rendering holds: the song plays to song_end_ps (its
// fade before it); the sound starts at the chip's sample first_sample (the
// chip renders silently up to it) and everything ends at capture_end_ps.
struct RenderWindow {
  pc::EmuTime song_end_ps;
  int64_t first_sample;
  pc::EmuTime capture_end_ps;
};

// The song time at which the tick plays `order`'s `row` for the first time;
// false when the song never plays it (within the length search's cap).
bool RowStartTime(const Module& module, int order, int row, pc::EmuTime& time);

// The window the options give; false with the reason (a start past the end,
// a row never played).
bool RenderWindowOf(const Options& options, const Module& module, const hsc::HscSongLength& length,
                    RenderWindow& window, std::string& why);

// Plays `module` through `window` into the outputs the options name for
// `path`, then into one WAV per channel when --stems is given.
RenderResult RenderModule(const Options& options, const std::string& path, const Module& module,
                          const hsc::HscSongLength& length, const RenderWindow& window);

}  // namespace hscplay
