// SPDX-License-Identifier: GPL-2.0-or-later
// A video file of a run: every frame the emulated VGA shows, one per
// retrace, and the AdLib card's sound on the same emulated clock, rendered
// by the synthesizer as the music captures render it.
//
// The file's time 0 is the first frame's retrace; sound sample n is the
// chip's output at that time plus n samples, so picture and sound keep the
// machine's own timing. The sound ends with the last write to the card
// (the music kit's stop) or, at a break or a capture stopped by hand, at
// that moment. A video that ends with the program holds its end picture
// for kEndHoldSeconds after the last frame, in silence; a capture stopped
// while the show goes on ends with its last frame. A frame whose retrace comes a whole period late
// (a stall of the host) repeats the picture before it, so the frame count always follows the
// emulated clock.
//
// The file is written under a hidden temporary name in the same directory
// and renamed when complete: the name asked for holds a whole file or
// nothing, and an existing file is never replaced.
#pragma once

#include <cstdint>
#include <string>

#include "host/output/program_name.h"
#include "host/sound/chip_output.h"
#include "host/video/video_request.h"
#include "pc/host_hooks.h"

namespace host {

inline constexpr int kEndHoldSeconds = 3;

// Why the file is closed: where its sound ends, and whether it holds.
enum class VideoEnd {
  kProgramEnd,  // the program's normal end: sound to the last write to the card, then the hold
  kBreak,       // the program ends at a break: sound to now, then the hold
  kStopped,     // stopped by hand while the show goes on: sound to now, no hold
};

struct VideoFileRequest {
  std::string path;
  VideoKind kind = VideoKind::kNone;
  VideoFrameSize size;
  std::string label = std::string(ProgramName()) + ": --video";  // leads every message
  // Called once at the first failure while the file is written, after its
  // one line on stderr and with the file already taken away.
  void (*on_failure)() = nullptr;
  ChipOutput sound_output = ChipOutput::kLinear;  // the sound track's samples
  // A capture that starts mid-run: the card's registers as they stand
  // (written[r]: register r has been written since the start), so that the
  // instruments already set up sound. nullptr: the chip at power-on.
  const uint8_t* card_registers = nullptr;
  const bool* card_registers_written = nullptr;
  // For a name the program chose itself (Alt+F5's numbered names): another
  // free name when this one was taken while the file was written, empty
  // when there is none. nullptr: a name taken meanwhile is a failure.
  std::string (*another_name)() = nullptr;
};

// Creates the temporary file and opens the encoders; false with one line on
// stderr naming the file and the cause (an existing file, an unwritable
// directory, a missing encoder), nothing left behind.
bool VideoFileOpen(const VideoFileRequest& request);

bool VideoFileIsOpen();

// The VGA's frame sink while the file is open.
void VideoFileAddFrame(const pc::FrameView& frame);

// Holds the end picture (unless stopped by hand), completes the file and
// gives it its name; false
// (said on stderr, nothing left) when that fails or an earlier write
// failed. True when nothing is open.
bool VideoFileClose(VideoEnd end);

// Takes the temporary file away unfinished (a run that fails to start).
void VideoFileAbandon();

}  // namespace host
