// SPDX-License-Identifier: GPL-2.0-or-later
// The frame recorder: every frame the emulated VGA hands to the host, kept as
// a numbered picture in a directory, with an index of when each was shown.
//
//   DIR/NNNNNN.png   from 000000: mode 13h as a 320×200 indexed PNG (palette =
//                    the DAC at that moment, pixels = display memory); text
//                    mode as its 720×400 RGB rendering, without cursor;
//                    from frame 1,000,000 on a letter before the digits
//                    keeps the names in order (frame_name.h)
//   DIR/NNNNNN.vram  text-mode frames only: the 4,000 bytes of text memory
//   DIR/frames.tsv   one line a frame: index, emulated ms (three decimals),
//                    mode (13 or 3), tab-separated
//
// Used by the run (src/host/run): RecorderOpen, and RecorderAbandon for a
// start that fails, in StartTaps, RecorderClose in FinishTaps and from an
// exit hook (host/run/recording_taps.cpp); RecorderAddFrame is part of the VGA's frame sink in
// the headless run (headless_run.cpp) and the live one (live_session.cpp).
#pragma once

#include <string>

#include "pc/host_hooks.h"
#include "pc/vga.h"

namespace host {

// Creates dir's missing parents and the recording's hidden directory beside
// dir, which becomes dir when the recording is complete (a killed run
// leaves nothing under dir). Refuses, with false and one line on stderr, a
// dir that is a symbolic link, is not a directory, or is not empty, so no
// file of the user's is ever overwritten.
// on_failure, when given, is called once at the first write failure, after
// its line on stderr and with the files in order (the intro ends its run
// there).
bool RecorderOpen(const std::string& dir, void (*on_failure)() = nullptr);

// Writes one frame. The first write failure is reported on stderr once and
// stops the recording; the frame it hit is removed, so frames.tsv lists
// exactly the frames on disk. Does nothing unless the recorder is open.
void RecorderAddFrame(const pc::FrameView& frame);

// Where a file of the open recording ("music.wav") is written: inside its
// hidden directory, under its name there. "" when not open.
std::string RecorderFilePath(const std::string& name);

// Closes frames.tsv, gives the recording its directory's name and forgets
// it; false when the recording was stopped by a failure, frames.tsv cannot
// be closed, or the name was taken meanwhile (the recording is then taken
// away). A recording without a frame (a run that ended before its first)
// is taken away. True when not open.
bool RecorderClose();

// Undoes RecorderOpen for a start that fails after it: every file of the
// recording removed (music.wav too), and the directories it created.
// Harmless when not open.
void RecorderAbandon();

}  // namespace host
