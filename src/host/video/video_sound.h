// SPDX-License-Identifier: GPL-2.0-or-later
// A video file's sound track: the AdLib card's writes rendered by the
// synthesizer on the emulated clock, as the music captures render them, and
// handed to the encoder from the first frame on (through the resampler where
// the stream's rate is not the chip's), never longer than asked.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/sound/chip_output.h"
#include "host/sound/opl_timeline.h"
#include "host/sound/resampler.h"
#include "pc/clock.h"

namespace host {

struct VideoSound {
  OplTimeline timeline;
  pc::EmuTime last_write_time = 0;
  bool started = false;  // the first frame has come
  // Chip samples from here on go to the stream; none before the first frame.
  int64_t start_sample = 0;
  int rate_hz = 0;
  int64_t samples = 0;                   // handed to the encoder
  int64_t limit = INT64_MAX;             // the stream's length, once known
  std::unique_ptr<Resampler> resampler;  // the chip's rate to rate_hz
};

// The chip at power-on with its sound through `output`, the card's registers
// written where `written` says (a capture that starts mid-run; both may be
// null), and rendered up to the chip's sample of `now`: the card's earlier
// writes were not heard, so the track starts from silence.
void VideoSoundOpen(VideoSound& sound, int rate_hz, ChipOutput output, const uint8_t* registers,
                    const bool* written, pc::EmuTime now);

// Drops the resampler; the track is over.
void VideoSoundClose(VideoSound& sound);

// The stream begins at the first frame, at this time.
void VideoSoundStart(VideoSound& sound, pc::EmuTime first_frame_time);

// Renders the chip up to `time` (what precedes the stream's start for the
// chip's state only); false with *cause when the encoder refuses the sound.
bool VideoSoundRenderTo(VideoSound& sound, pc::EmuTime time, std::string* cause);

// A register write at `time`, after everything before it is rendered.
bool VideoSoundWrite(VideoSound& sound, pc::EmuTime time, uint8_t reg, uint8_t value,
                     std::string* cause);

// The stream's length for `frames` frames: floor(frames · period · rate).
int64_t VideoSoundSamplesFor(const VideoSound& sound, int64_t frames);

// Silence after what was rendered, up to the stream's limit.
bool VideoSoundFillToLimit(VideoSound& sound, std::string* cause);

}  // namespace host
