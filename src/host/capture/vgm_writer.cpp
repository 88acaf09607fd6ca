// SPDX-License-Identifier: GPL-2.0-or-later
// The capture's VGM file.
#include "host/capture/vgm_writer.h"

#include <cstring>

namespace host {
namespace {

constexpr uint32_t kYm3812ClockHz = 3'579'545;

// A 128-byte header, offsets counted from their own field.
constexpr uint32_t kVgmVersion = 0x151;
constexpr size_t kVgmHeaderBytes = 0x80;
constexpr size_t kVgmEofOffsetField = 0x04;
constexpr size_t kVgmVersionField = 0x08;
constexpr size_t kVgmTotalSamplesField = 0x18;
constexpr size_t kVgmLoopOffsetField = 0x1C;
constexpr size_t kVgmLoopSamplesField = 0x20;
constexpr size_t kVgmDataOffsetField = 0x34;
constexpr size_t kVgmYm3812ClockField = 0x50;
constexpr uint8_t kVgmWriteYm3812 = 0x5A;
constexpr uint8_t kVgmWaitSamples = 0x61;
constexpr uint8_t kVgmWaitNtscFrame = 0x62;
constexpr uint8_t kVgmWaitPalFrame = 0x63;
constexpr int64_t kVgmNtscFrameSamples = 735;
constexpr int64_t kVgmPalFrameSamples = 882;
constexpr uint8_t kVgmEndOfData = 0x66;
constexpr uint8_t kVgmWaitShort = 0x70;  // 70h + n waits n + 1 samples
constexpr int64_t kVgmWaitShortMax = 16;
constexpr int64_t kVgmWaitMax = 0xFFFF;
// The header's offsets are 32-bit too; the waits to the end of the longest
// file take a fraction of the room left.
constexpr size_t kVgmMaxDataBytes = UINT32_MAX - kVgmHeaderBytes - (size_t{1} << 20);

void WaitTo(VgmWriter& vgm, int64_t sample) {
  if (sample > kVgmMaxSamples) sample = kVgmMaxSamples;
  std::vector<uint8_t>& d = vgm.data;
  int64_t wait = sample - vgm.samples;
  while (wait > 0) {
    int64_t step = wait;
    if (step <= kVgmWaitShortMax) {
      d.push_back(static_cast<uint8_t>(kVgmWaitShort + step - 1));
    } else if (step == kVgmNtscFrameSamples) {
      d.push_back(kVgmWaitNtscFrame);
    } else if (step == kVgmPalFrameSamples) {
      d.push_back(kVgmWaitPalFrame);
    } else {
      if (step > kVgmWaitMax) step = kVgmWaitMax;
      d.push_back(kVgmWaitSamples);
      d.push_back(static_cast<uint8_t>(step));
      d.push_back(static_cast<uint8_t>(step >> 8));
    }
    wait -= step;
  }
  vgm.samples = sample;
}

}  // namespace

bool VgmWrite(VgmWriter& vgm, int64_t sample, uint8_t reg, uint8_t value) {
  if (sample > kVgmMaxSamples || vgm.data.size() > kVgmMaxDataBytes) vgm.full = true;
  if (vgm.full) return false;
  WaitTo(vgm, sample);
  vgm.data.push_back(kVgmWriteYm3812);
  vgm.data.push_back(reg);
  vgm.data.push_back(value);
  return true;
}

void VgmMarkLoop(VgmWriter& vgm, int64_t sample) {
  if (vgm.looped || vgm.full || sample > kVgmMaxSamples) return;
  WaitTo(vgm, sample);
  vgm.looped = true;
  vgm.loop_data_offset = vgm.data.size();
  vgm.loop_sample = vgm.samples;
}

const char* VgmFinish(VgmWriter& vgm, int64_t sample) {
  WaitTo(vgm, sample);
  vgm.data.push_back(kVgmEndOfData);
  uint8_t h[kVgmHeaderBytes] = {};
  std::memcpy(h, "Vgm ", 4);
  const size_t file_bytes = kVgmHeaderBytes + vgm.data.size();
  PutU32(h + kVgmEofOffsetField, static_cast<uint32_t>(file_bytes - kVgmEofOffsetField));
  PutU32(h + kVgmVersionField, kVgmVersion);
  PutU32(h + kVgmTotalSamplesField, static_cast<uint32_t>(vgm.samples));
  if (vgm.looped) {
    PutU32(h + kVgmLoopOffsetField,
           static_cast<uint32_t>(kVgmHeaderBytes + vgm.loop_data_offset - kVgmLoopOffsetField));
    PutU32(h + kVgmLoopSamplesField, static_cast<uint32_t>(vgm.samples - vgm.loop_sample));
  }
  PutU32(h + kVgmDataOffsetField, static_cast<uint32_t>(kVgmHeaderBytes - kVgmDataOffsetField));
  PutU32(h + kVgmYm3812ClockField, kYm3812ClockHz);
  if (const char* cause = CaptureFilePut(vgm.file, h, sizeof h)) return cause;
  return CaptureFilePut(vgm.file, vgm.data.data(), vgm.data.size());
}

}  // namespace host
