// SPDX-License-Identifier: GPL-2.0-or-later
// The lens scene as a live run sees it from outside the program: the one
// scene that samples the keyboard (port 60h) every frame. The live session
// watches the keyboard's count of samples once a retrace and hands the news
// to its screen.
#pragma once

#include <cstdint>

namespace host {

// The scene is taken as over when the program has not looked at the
// keyboard for this many retraces.
inline constexpr int64_t kLensQuietRetraces = 35;

// What one retrace tells of the lens scene.
struct LensNews {
  // The program sampled the keyboard since the last retrace: a lens retrace.
  bool keys_read = false;
  // The program has read the keys, and fewer than kLensQuietRetraces
  // retraces have passed since its last sample.
  bool in_scene = false;
  // The first retrace of the run at which the program had read the keys.
  bool begins = false;
};

// The watch's state, one per live run; starts clean as constructed.
struct LensWatch {
  int64_t samples = 0;          // the keyboard's count of samples at the last retrace
  int64_t retraces_unread = 0;  // since the last sample
  bool begun = false;           // the program has read the keys
};

// Called once a retrace with pc::KeyboardSamples().
LensNews WatchLens(LensWatch& watch, int64_t samples);

}  // namespace host
