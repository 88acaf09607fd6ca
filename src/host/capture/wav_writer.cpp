// SPDX-License-Identifier: GPL-2.0-or-later
// The capture's WAV file.
#include "host/capture/wav_writer.h"

#include <algorithm>
#include <cstring>

#include "host/capture/wav_header.h"
#include "opl2/opl2.h"

namespace host {
namespace {

constexpr size_t kRenderChunkSamples = 4096;

const char* WriteHeader(WavWriter& wav, uint32_t data_bytes) {
  uint8_t h[kWavHeaderBytes];
  MakeWavHeader(data_bytes, h, WavRateHz(wav));
  return CaptureFilePutAt(wav.file, h, sizeof h, 0);
}

// Samples at the file's rate, after the converter's delay.
const char* PutSamples(WavWriter& wav, const int16_t* samples, size_t n) {
  const size_t skip = static_cast<size_t>(std::min<int64_t>(wav.delay_samples, n));
  wav.delay_samples -= static_cast<int64_t>(skip);
  samples += skip;
  n -= skip;
  if (wav.written_samples + static_cast<int64_t>(n) >= wav.max_samples) {
    n = static_cast<size_t>(std::max<int64_t>(0, wav.max_samples - wav.written_samples));
    wav.full = true;
  }
  uint8_t bytes[kRenderChunkSamples * 2];
  for (size_t i = 0; i < n; ++i) PutU16(bytes + 2 * i, static_cast<uint16_t>(samples[i]));
  wav.written_samples += static_cast<int64_t>(n);
  return CaptureFilePut(wav.file, bytes, 2 * n);
}

// The chip's samples into the file: as they are, or through the converter.
const char* PutChipSamples(WavWriter& wav, const int16_t* samples, size_t n) {
  if (!wav.resampler) return PutSamples(wav, samples, n);
  int16_t converted[kRenderChunkSamples];
  while (n > 0) {
    const size_t taken = ResamplerPush(*wav.resampler, samples, n);
    samples += taken;
    n -= taken;
    for (size_t got; (got = ResamplerPull(*wav.resampler, converted, kRenderChunkSamples)) > 0;)
      if (const char* cause = PutSamples(wav, converted, got)) return cause;
  }
  return nullptr;
}

// The file's samples for `chip_samples` of the chip: as many as the rates
// give, rounded down.
int64_t FileSamplesOf(const WavWriter& wav, int64_t chip_samples) {
  return chip_samples * WavRateHz(wav) / opl::kOplRateHz;
}

}  // namespace

uint32_t WavRateHz(const WavWriter& wav) {
  return wav.resampler ? wav.resampler->output_rate_hz : opl::kOplRateHz;
}

const char* WavStart(WavWriter& wav, const WavSettings& settings) {
  OplTimelineReset(wav.chip, settings.output);
  wav.chip.chip.muted_channels = settings.muted_channels;
  wav.first_sample = settings.first_sample;
  wav.written_samples = 0;
  wav.delay_samples = 0;
  wav.full = false;
  wav.resampler.reset();
  if (settings.rate_hz != opl::kOplRateHz) {
    wav.resampler = std::make_unique<Resampler>();
    if (!ResamplerInit(*wav.resampler, opl::kOplRateHz, settings.rate_hz))
      return "the resampler cannot serve that rate";
    // The converter's output lags its input by half its kernel.
    wav.delay_samples = FileSamplesOf(wav, kResamplerDelayInputSamples);
  }
  return WriteHeader(wav, 0);
}

const char* WavRenderTo(WavWriter& wav, int64_t sample) {
  int16_t samples[kRenderChunkSamples];
  while (!wav.full && wav.chip.rendered_samples < sample) {
    const int64_t at = wav.chip.rendered_samples;
    // Before the file's first sample the chip renders unheard, in chunks
    // that end there.
    const int64_t until = at < wav.first_sample ? std::min(sample, wav.first_sample) : sample;
    const size_t n = OplTimelineRender(wav.chip, until, samples, kRenderChunkSamples);
    if (at < wav.first_sample) continue;
    if (const char* cause = PutChipSamples(wav, samples, n)) return cause;
  }
  return nullptr;
}

void WavWrite(WavWriter& wav, uint8_t reg, uint8_t value) {
  if (wav.full) return;
  OplTimelineWrite(wav.chip, reg, value);
}

const char* WavFinish(WavWriter& wav, int64_t sample) {
  if (const char* cause = WavRenderTo(wav, sample)) return cause;
  if (wav.resampler && !wav.full) {
    // The converter's last outputs, from silence after the end, up to the
    // length the rates give.
    const int64_t chip_samples = std::max<int64_t>(0, wav.chip.rendered_samples - wav.first_sample);
    const int64_t want = FileSamplesOf(wav, chip_samples);
    const int16_t silence[kResamplerDelayInputSamples] = {};
    int16_t converted[kRenderChunkSamples];
    for (int round = 0; round < 4 && wav.written_samples < want; ++round) {
      ResamplerPush(*wav.resampler, silence, kResamplerDelayInputSamples);
      for (size_t got; (got = ResamplerPull(*wav.resampler, converted, kRenderChunkSamples)) > 0;) {
        const size_t keep = static_cast<size_t>(
            std::clamp<int64_t>(want - wav.written_samples + wav.delay_samples, 0, got));
        if (const char* cause = PutSamples(wav, converted, keep)) return cause;
      }
    }
  }
  return WriteHeader(wav, static_cast<uint32_t>(wav.written_samples * 2));
}

}  // namespace host
