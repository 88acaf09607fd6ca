// Rendering a module to files (WAV, opl-log, VGM, DRO) on the emulated clock,
// as fast as the host can.
#pragma once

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

// Plays `module` for end_ps of emulated time into the outputs the options
// name for `path`.
RenderResult RenderModule(const Options& options, const std::string& path, const Module& module,
                          const hsc::HscSongLength& length, pc::EmuTime end_ps);

}  // namespace hscplay
