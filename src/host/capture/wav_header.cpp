// SPDX-License-Identifier: GPL-2.0-or-later
// The WAV header's fields, at their offsets.
#include "host/capture/wav_header.h"

#include <cstring>

#include "host/capture/capture_file.h"

namespace host {
namespace {

// A RIFF file of one format chunk and one data chunk, 44 bytes ahead of the
// samples; sizes count the bytes after their own field.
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

}  // namespace

void MakeWavHeader(uint32_t data_bytes, uint8_t (&h)[kWavHeaderBytes], uint32_t rate_hz) {
  constexpr uint16_t kBlockBytes = kWavChannels * kWavBitsPerSample / 8;
  std::memset(h, 0, sizeof h);
  std::memcpy(h + kWavRiffTagField, "RIFF", 4);
  PutU32(h + kWavRiffSizeField, static_cast<uint32_t>(kWavHeaderBytes - 8 + data_bytes));
  std::memcpy(h + kWavWaveTagField, "WAVEfmt ", 8);
  PutU32(h + kWavFormatSizeField, kWavFormatChunkBytes);
  PutU16(h + kWavFormatField, kWavFormatPcm);
  PutU16(h + kWavChannelsField, kWavChannels);
  PutU32(h + kWavSampleRateField, rate_hz);
  PutU32(h + kWavByteRateField, rate_hz * kBlockBytes);
  PutU16(h + kWavBlockAlignField, kBlockBytes);
  PutU16(h + kWavBitsPerSampleField, kWavBitsPerSample);
  std::memcpy(h + kWavDataTagField, "data", 4);
  PutU32(h + kWavDataSizeField, data_bytes);
}

}  // namespace host
