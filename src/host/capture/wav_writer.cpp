// The capture's WAV file.
#include "host/capture/wav_writer.h"

#include <cstring>

#include "opl2/opl2.h"

namespace host {
namespace {

// A RIFF file of one format chunk and one data chunk, 44 bytes ahead of the
// samples; sizes count the bytes after their own field.
constexpr size_t kWavHeaderBytes = 44;
constexpr size_t kWavRiffTagField = 0x00;
constexpr size_t kWavRiffSizeField = 0x04;
constexpr size_t kWavWaveTagField = 0x08;  // "WAVE", then the chunk tag "fmt "
constexpr size_t kWavFormatSizeField = 0x10;
constexpr size_t kWavFormatField = 0x14;
constexpr size_t kWavChannelsField = 0x16;
constexpr size_t kWavSampleRateField = 0x18;
constexpr size_t kWavByteRateField = 0x1C;
constexpr size_t kWavBlockAlignField = 0x20;
constexpr size_t kWavBitsPerSampleField = 0x22;
constexpr size_t kWavDataTagField = 0x24;
constexpr size_t kWavDataSizeField = 0x28;
constexpr uint16_t kWavFormatPcm = 1;
constexpr uint16_t kWavChannels = 1;
constexpr uint16_t kWavBitsPerSample = 16;
constexpr size_t kWavFormatChunkBytes = 16;
constexpr size_t kRenderChunkSamples = 4096;

// A WAV file counts its bytes in 32 bits, the RIFF size field included.
constexpr uint64_t kWavMaxDataBytes = UINT32_MAX - (kWavHeaderBytes - 8);

const char* WriteHeader(WavWriter& wav, uint32_t data_bytes) {
  constexpr uint16_t kBlockBytes = kWavChannels * kWavBitsPerSample / 8;
  uint8_t h[kWavHeaderBytes] = {};
  std::memcpy(h + kWavRiffTagField, "RIFF", 4);
  PutU32(h + kWavRiffSizeField, static_cast<uint32_t>(kWavHeaderBytes - 8 + data_bytes));
  std::memcpy(h + kWavWaveTagField, "WAVEfmt ", 8);
  PutU32(h + kWavFormatSizeField, kWavFormatChunkBytes);
  PutU16(h + kWavFormatField, kWavFormatPcm);
  PutU16(h + kWavChannelsField, kWavChannels);
  PutU32(h + kWavSampleRateField, opl::kOplRateHz);
  PutU32(h + kWavByteRateField, opl::kOplRateHz * kBlockBytes);
  PutU16(h + kWavBlockAlignField, kBlockBytes);
  PutU16(h + kWavBitsPerSampleField, kWavBitsPerSample);
  std::memcpy(h + kWavDataTagField, "data", 4);
  PutU32(h + kWavDataSizeField, data_bytes);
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
  while (wav.chip.rendered_samples < sample) {
    const int64_t left = sample - wav.chip.rendered_samples;
    size_t n = left < static_cast<int64_t>(kRenderChunkSamples) ? static_cast<size_t>(left)
                                                                : kRenderChunkSamples;
    if (static_cast<uint64_t>(wav.chip.rendered_samples + static_cast<int64_t>(n)) * 2 >
        kWavMaxDataBytes)
      return "longer than a WAV file can hold";
    n = OplTimelineRender(wav.chip, sample, samples, n);
    for (size_t i = 0; i < n; ++i) PutU16(bytes + 2 * i, static_cast<uint16_t>(samples[i]));
    if (const char* cause = CaptureFilePut(wav.file, bytes, 2 * n)) return cause;
  }
  return nullptr;
}

void WavWrite(WavWriter& wav, uint8_t reg, uint8_t value) {
  OplTimelineWrite(wav.chip, reg, value);
}

const char* WavFinish(WavWriter& wav, int64_t sample) {
  if (const char* cause = WavRenderTo(wav, sample)) return cause;
  return WriteHeader(wav, static_cast<uint32_t>(wav.chip.rendered_samples * 2));
}

}  // namespace host
