// SPDX-License-Identifier: GPL-2.0-or-later
// A streaming sample-rate converter for the synthesizer's output: 49,716 Hz in,
// the host's rate out. A Kaiser-windowed sinc, tabulated at kResamplerPhases
// positions between two input samples, each with the slope and curvature to
// the next, so that any position in between is a parabola away; its
// stopband begins at the lower rate's Nyquist frequency, so nothing folds back.
// The input-to-output ratio is kept as an exact fraction: no drift, and the
// same input always gives the same output.
//
// For 49,716 Hz to 48,000 Hz: flat within 0.0001 dB to 20 kHz, over 125 dB of
// rejection from 24 kHz on, 1.3 ms from an input sample to the output that
// carries it (bench/resampler compares it with libsoxr).
#pragma once

#include <cstddef>
#include <cstdint>

namespace host {

inline constexpr int kResamplerTaps = 128;            // input samples weighed per output sample
inline constexpr int kResamplerPhases = 128;          // kernel positions per input sample
inline constexpr int kResamplerBufferSamples = 4096;  // input held between pulls
// Output lags input by half the kernel.
inline constexpr int kResamplerDelayInputSamples = kResamplerTaps / 2;

// The kernel at one tabulated position, and how it changes towards the next:
// at a fraction t of the way there it is value + t * (slope + t * curvature).
struct ResamplerKernelPhase {
  alignas(16) float value[kResamplerTaps];
  alignas(16) float slope[kResamplerTaps];
  alignas(16) float curvature[kResamplerTaps];
};

struct Resampler {
  ResamplerKernelPhase kernel[kResamplerPhases];
  float input[kResamplerBufferSamples];
  size_t buffered;        // samples in `input`
  size_t next_first_tap;  // index in `input` of the next output's first tap
  uint32_t input_rate_hz;
  uint32_t output_rate_hz;
  uint32_t time_remainder;  // next output's position past that tap, in 1/output_rate_hz
};
static_assert(sizeof(Resampler::kernel) == kResamplerPhases * 3 * kResamplerTaps * sizeof(float));

// The rates it converts between.
inline constexpr bool ResamplerServes(int rate_hz) {
  return rate_hz >= 4'000 && rate_hz <= 384'000;
}

// Prepares `r` to convert input_rate_hz to output_rate_hz (each 4,000..384,000 Hz).
// Returns false, leaving `r` unusable, for a rate outside that range.
bool ResamplerInit(Resampler& r, int input_rate_hz, int output_rate_hz);
// From the next output on, takes the output at output_rate_hz instead (a
// device a little off its nominal rate: the kernel stays the one made for
// the nominal rate). False, changing nothing, outside the range.
bool ResamplerSetOutputRate(Resampler& r, int output_rate_hz);
// Takes up to `count` input samples and returns how many it took: fewer when
// its buffer is full (pull output, then push the rest).
size_t ResamplerPush(Resampler& r, const int16_t* in, size_t count);
// Writes up to `count` output samples and returns how many it wrote: fewer
// when the pushed input runs out.
size_t ResamplerPull(Resampler& r, int16_t* out, size_t count);

}  // namespace host
