// SPDX-License-Identifier: GPL-2.0-or-later
// The host's own command-line options (the system itself reads none).
#pragma once

#include <optional>
#include <string>

#include "host/sound/chip_output.h"
#include "pc/host_hooks.h"

namespace host {

// What --esc-at and --esc-after-frames take, for the window's options and
// the page's query alike.
inline constexpr double kMaxEscAtSeconds = 1e6;
// About as long as the longest --esc-at at one lens frame a retrace.
inline constexpr long kMaxEscAfterFrames = 70'000'000;
inline constexpr const char* kEscAtTakes = "a number of seconds from 0 to 1000000";
inline constexpr const char* kEscAfterFramesTakes = "a whole number of frames from 1 to 70000000";

struct Options {
  bool headless = false;
  bool mute = false;
  ChipOutput chip_output = ChipOutput::kLinear;  // --dac on: through the chip's DAC
  pc::Pace pace = pc::Pace::kMachine;
  std::optional<double> esc_at_seconds;
  std::optional<long> esc_after_frames;
  std::string record_dir;
  std::string opl_log_path;
  std::string vgm_path;
  std::string dro_path;
  // --video (the run as one video file), --video-scale (.avi only) and
  // --video-size (.mp4 only) as given, and whether each was (a value may be
  // empty): host/video reads them into its request
  // (host/video/video_options.h). Plain strings and flags, as the page
  // copies Options and std::optional's copies would cost it more code.
  std::string video_path;
  std::string video_scale_text;  // "AxB"
  std::string video_size_text;   // "WxH"
  bool video_path_given = false;
  bool video_scale_given = false;
  bool video_size_given = false;
  bool help = false;
  bool version = false;  // --version: the package's version, and nothing else
};

// Parses argv; on a bad option gives back nullopt and sets *error to a
// one-line message.
std::optional<Options> ParseOptions(int argc, char** argv, std::string* error);

extern const char kUsage[];

}  // namespace host
