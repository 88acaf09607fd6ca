// The capture's WAV file: the synthesizer rendered on the emulated clock,
// mono 16-bit at the chip's 49,716 Hz, from the capture's start.
#pragma once

#include <cstdint>
#include <string>

#include "host/capture/capture_file.h"
#include "host/sound/chip_output.h"
#include "host/sound/opl_timeline.h"

namespace host {

struct WavWriter {
  CaptureFile file;
  OplTimeline chip;  // the chip, and the samples written so far
};

// The chip at power-on and a header of no samples; nullptr or the cause.
const char* WavStart(WavWriter& wav, ChipOutput output);

// Renders the chip up to sample `sample` (exclusive); nullptr or the cause.
const char* WavRenderTo(WavWriter& wav, int64_t sample);

// A register write, once everything before it is rendered.
void WavWrite(WavWriter& wav, uint8_t reg, uint8_t value);

// Renders up to `sample` and completes the header; nullptr or the cause.
const char* WavFinish(WavWriter& wav, int64_t sample);

}  // namespace host
