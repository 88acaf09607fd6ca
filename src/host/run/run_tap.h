// SPDX-License-Identifier: GPL-2.0-or-later
// A tap that a layer above the run adds to the run, headless or live (the
// video file and Alt+F5's video, src/host/video): started before the run's
// own taps, handed every frame the VGA shows beside them, finished after
// them. The host's
// main sets it once, before the run.
#pragma once

#include "host/run/options.h"
#include "pc/host_hooks.h"

namespace host {

struct RunTap {
  // False when its output cannot be started (said on stderr, nothing left
  // behind). Once started, it ends the run itself when its output fails.
  bool (*start)(const Options& options);
  void (*add_frame)(const pc::FrameView& frame);
  // At the run's normal end; false when its output could not be completed
  // (said on stderr, nothing left under the name asked for).
  bool (*finish)();
  // Undoes start, for a run that fails to start after it.
  void (*cancel)();
};

// nullptr: no tap.
void SetRunTap(const RunTap* tap);

// The tap's start; true when there is none.
bool StartRunTap(const Options& options);
bool FinishRunTap();
void CancelRunTap();

// The frame sink of a run whose own sink is `own` (nullptr: none): one that
// hands each frame to `own` and then to the tap, if one was started, and
// keeps the last frame for HandOverFinalFrame; with neither it only counts
// the frames.
pc::FrameSink FrameSinkWithRunTap(pc::FrameSink own);

// Whether the run has handed over a frame yet (to anyone: it counts with
// no sink at all).
bool AnyFrameHandedOver();

// At the program's normal end. What the program drew after the last retrace
// (the end screen's last slide step) shows at the next one, but no retrace
// comes once the program has ended: when the screen differs from the last
// frame handed over, this hands it over as the frame of that retrace, so
// that every recording and video ends on the final picture. The clock does
// not move. Does nothing when the screen is what the last frame showed.
void HandOverFinalFrame();

}  // namespace host
