// The capture's WAV file.
#include "host/capture/wav_writer.h"

#include <cstring>

#include "host/capture/wav_header.h"
#include "opl2/opl2.h"

namespace host {
namespace {

constexpr size_t kRenderChunkSamples = 4096;

const char* WriteHeader(WavWriter& wav, uint32_t data_bytes) {
  uint8_t h[kWavHeaderBytes];
  MakeWavHeader(data_bytes, h);
  return CaptureFilePutAt(wav.file, h, sizeof h, 0);
}

}  // namespace

const char* WavStart(WavWriter& wav, ChipOutput output) {
  OplTimelineReset(wav.chip, output);
  return WriteHeader(wav, 0);
}

const char* WavRenderTo(WavWriter& wav, int64_t sample) {
  int16_t samples[kRenderChunkSamples];
  uint8_t bytes[kRenderChunkSamples * 2];
  if (sample > wav.max_samples) {
    sample = wav.max_samples;
    wav.full = true;
  }
  while (wav.chip.rendered_samples < sample) {
    const int64_t left = sample - wav.chip.rendered_samples;
    size_t n = left < static_cast<int64_t>(kRenderChunkSamples) ? static_cast<size_t>(left)
                                                                : kRenderChunkSamples;
    n = OplTimelineRender(wav.chip, sample, samples, n);
    for (size_t i = 0; i < n; ++i) PutU16(bytes + 2 * i, static_cast<uint16_t>(samples[i]));
    if (const char* cause = CaptureFilePut(wav.file, bytes, 2 * n)) return cause;
  }
  return nullptr;
}

void WavWrite(WavWriter& wav, uint8_t reg, uint8_t value) {
  if (wav.full) return;
  OplTimelineWrite(wav.chip, reg, value);
}

const char* WavFinish(WavWriter& wav, int64_t sample) {
  if (const char* cause = WavRenderTo(wav, sample)) return cause;
  return WriteHeader(wav, static_cast<uint32_t>(wav.chip.rendered_samples * 2));
}

}  // namespace host
