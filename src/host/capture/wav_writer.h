// SPDX-License-Identifier: GPL-2.0-or-later
// The capture's WAV file: the synthesizer rendered on the emulated clock,
// mono 16-bit at the chip's 49,716 Hz from the capture's start, or from a
// later sample on (the chip renders silently up to it), or at another rate
// through the host's resampler. It ends, whole, at the most a WAV file can
// hold.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/capture/capture_file.h"
#include "host/capture/wav_header.h"
#include "host/sound/chip_output.h"
#include "host/sound/opl_timeline.h"
#include "host/sound/resampler.h"

namespace host {

// A WAV file counts its bytes in 32 bits, the RIFF size field included: a
// little under 12 hours at the chip's rate.
inline constexpr int64_t kWavMaxSamples = (UINT32_MAX - (kWavHeaderBytes - 8)) / 2;

struct WavSettings {
  ChipOutput output = ChipOutput::kLinear;
  uint16_t muted_channels = 0;  // as opl::Opl2 takes them
  int64_t first_sample = 0;     // the chip's sample the file starts with
  int rate_hz = opl::kOplRateHz;
};

struct WavWriter {
  CaptureFile file;
  OplTimeline chip;  // the chip, and the samples rendered so far
  int64_t first_sample = 0;
  // At another rate than the chip's: the converter, the samples it has
  // given and those of them still to drop (its delay).
  std::unique_ptr<Resampler> resampler;
  int64_t written_samples = 0;  // at the file's rate
  int64_t delay_samples = 0;
  int64_t max_samples = kWavMaxSamples;  // at the file's rate
  bool full = false;                     // ended at max_samples: nothing after it is rendered
};

// The chip at power-on and a header of no samples; nullptr or the cause.
const char* WavStart(WavWriter& wav, const WavSettings& settings);

// The file's sample rate.
uint32_t WavRateHz(const WavWriter& wav);

// Renders the chip up to sample `sample` (exclusive), the file at most to
// max_samples; nullptr or the cause.
const char* WavRenderTo(WavWriter& wav, int64_t sample);

// A register write, once everything before it is rendered.
void WavWrite(WavWriter& wav, uint8_t reg, uint8_t value);

// Renders up to `sample` and completes the header; nullptr or the cause.
const char* WavFinish(WavWriter& wav, int64_t sample);

}  // namespace host
