// hscplay's command line: the modules to play and what to do with them.
#pragma once

#include <string>
#include <vector>

#include "host/sound/chip_output.h"

namespace hscplay {

inline constexpr double kMaxSeconds = 3600.0;
inline constexpr int kMaxLoops = 100;

struct Options {
  std::vector<std::string> files;
  double seconds = -1;  // < 0: the song's own length
  int loops = 1;
  bool info = false;
  bool force = false;
  bool help = false;
  bool version = false;  // --version: the package's version, and nothing else
  // --dac on: the WAV and the live sound through the chip's DAC.
  host::ChipOutput output = host::ChipOutput::kLinear;
  // Output paths as given; empty: not recorded. A path ending in '/' (or an
  // existing directory) takes one file per module, named after it.
  std::string wav, opl_log, vgm, dro;
};

// True when any output option was given (then no sound device is needed).
bool Renders(const Options& options);

// Parses argv; false with a one-line reason naming the option.
bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error);

// Strict numbers: digits only, no sign, no space, no base prefix; seconds may
// have a decimal part. False for anything else or out of range.
bool ParseSeconds(const std::string& text, double& seconds);
bool ParseLoops(const std::string& text, int& loops);

const char* UsageText();

}  // namespace hscplay
