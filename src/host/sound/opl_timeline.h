// SPDX-License-Identifier: GPL-2.0-or-later
// The synthesizer on the emulated clock, for the captures that turn the
// AdLib card's writes into sound: each write takes effect at its emulated
// time, and sample n is the chip's output at n / kOplRateHz seconds from
// the program's start. The caller renders up to a write's time, then hands
// it the write.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/sound/chip_output.h"
#include "host/sound/sample_time.h"
#include "opl2/opl2.h"
#include "pc/clock.h"

namespace host {

struct OplTimeline {
  opl::Opl2 chip;
  int64_t rendered_samples;  // from the program's start
  ChipOutput output;
};

// The chip at power-on, nothing rendered, its sound through `output`.
void OplTimelineReset(OplTimeline& timeline, ChipOutput output);

// Renders on from where the timeline stands towards sample `until`
// (exclusive): at most `capacity` samples into `out`; the count rendered,
// 0 once it is there.
size_t OplTimelineRender(OplTimeline& timeline, int64_t until, int16_t* out, size_t capacity);

// A register write, after everything before its time has been rendered.
void OplTimelineWrite(OplTimeline& timeline, uint8_t reg, uint8_t value);

}  // namespace host
