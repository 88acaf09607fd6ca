// SPDX-License-Identifier: GPL-2.0-or-later
// The synthesizer on the emulated clock.
#include "host/sound/opl_timeline.h"

namespace host {

void OplTimelineReset(OplTimeline& timeline, ChipOutput output) {
  opl::Reset(timeline.chip);
  timeline.rendered_samples = 0;
  timeline.output = output;
}

size_t OplTimelineRender(OplTimeline& timeline, int64_t until, int16_t* out, size_t capacity) {
  const int64_t left = until - timeline.rendered_samples;
  if (left <= 0) return 0;
  const size_t n = left < static_cast<int64_t>(capacity) ? static_cast<size_t>(left) : capacity;
  GenerateChipOutput(timeline.chip, timeline.output, out, n);
  timeline.rendered_samples += static_cast<int64_t>(n);
  return n;
}

void OplTimelineWrite(OplTimeline& timeline, uint8_t reg, uint8_t value) {
  opl::WriteRegister(timeline.chip, reg, value);
}

}  // namespace host
