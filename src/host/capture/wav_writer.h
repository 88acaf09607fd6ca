// The capture's WAV file: the synthesizer rendered on the emulated clock,
// mono 16-bit at the chip's 49,716 Hz, from the capture's start.
#pragma once

#include <cstdint>
#include <string>

#include "host/capture/capture_file.h"
#include "host/capture/wav_header.h"
#include "host/sound/chip_output.h"
#include "host/sound/opl_timeline.h"

namespace host {

// A WAV file counts its bytes in 32 bits, the RIFF size field included: a
// little under 12 hours at the chip's rate.
inline constexpr int64_t kWavMaxSamples = (UINT32_MAX - (kWavHeaderBytes - 8)) / 2;

struct WavWriter {
  CaptureFile file;
  OplTimeline chip;  // the chip, and the samples written so far
  int64_t max_samples = kWavMaxSamples;
  bool full = false;  // ended at max_samples: nothing after it is rendered
};

// The chip at power-on and a header of no samples; nullptr or the cause.
const char* WavStart(WavWriter& wav, ChipOutput output);

// Renders the chip up to sample `sample` (exclusive), at most to
// max_samples; nullptr or the cause.
const char* WavRenderTo(WavWriter& wav, int64_t sample);

// A register write, once everything before it is rendered.
void WavWrite(WavWriter& wav, uint8_t reg, uint8_t value);

// Renders up to `sample` and completes the header; nullptr or the cause.
const char* WavFinish(WavWriter& wav, int64_t sample);

}  // namespace host
