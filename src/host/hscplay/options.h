// SPDX-License-Identifier: GPL-2.0-or-later
// hscplay's command line: the modules to play and what to do with them.
#pragma once

#include <string>
#include <vector>

#include "host/sound/chip_output.h"

namespace hscplay {

inline constexpr double kMaxSeconds = 3600.0;
inline constexpr int kMaxLoops = 100;

// Where --start puts the song: a time, or the first time an order entry's
// row plays.
struct StartPoint {
  bool given = false;
  double seconds = 0;  // when order < 0
  int order = -1;      // order list index
  int row = 0;
};

struct Options {
  std::vector<std::string> files;
  double seconds = -1;  // < 0: the song's own length
  int loops = 1;
  bool loops_forever = false;  // --loops inf
  bool info = false;
  bool force = false;
  bool help = false;
  bool version = false;  // --version: the package's version, and nothing else
  // --dac on: the WAV and the live sound through the chip's DAC.
  host::ChipOutput output = host::ChipOutput::kLinear;
  // Output paths as given; empty: not recorded. A path ending in '/' (or an
  // existing directory) takes one file per module, named after it.
  // "-": standard output.
  std::string wav, opl_log, vgm, dro;
  // The channels left out of the sound (bit n: channel n + 1), from --mute
  // and --solo; the register-level outputs keep the song's own writes.
  uint16_t muted_channels = 0;
  // A directory for one WAV per channel, each that channel alone.
  std::string stems;
  StartPoint start;
  std::string device;         // the sound device by name; empty: the default
  bool list_devices = false;  // name the sound devices, play nothing
  bool paused = false;        // --paused: the first song waits, paused, for space
  int rate_hz = 49'716;       // the WAV's: the chip's own, or 44,100 or 48,000
};

// "1,3,5-7" as channel bits (bit n: channel n + 1); false for anything but
// channel numbers 1 to 9 and ranges of them.
bool ParseChannelList(const std::string& text, uint16_t& channels);
// "75.5" (seconds) or "3:16" (order entry 3, row 16, as --info counts them).
bool ParseStart(const std::string& text, StartPoint& start);

// True when any output option was given (then no sound device is needed).
bool Renders(const Options& options);

// Parses argv; false with a one-line reason naming the option.
// The channels the sound leaves out (bit n: channel n + 1): those muted,
// and while any is soloed every one not soloed.
uint16_t ChannelsLeftOut(int muted, int soloed);

bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error);

// Strict numbers: digits only, no sign, no space, no base prefix; seconds may
// have a decimal part. False for anything else or out of range.
bool ParseSeconds(const std::string& text, double& seconds);
bool ParseLoops(const std::string& text, int& loops);

const char* UsageText();

}  // namespace hscplay
