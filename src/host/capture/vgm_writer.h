// SPDX-License-Identifier: GPL-2.0-or-later
// The capture's VGM 1.51 file: the YM3812's writes with the waits between
// them at 44,100 Hz, and the song's loop, kept in memory and written whole
// at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/capture/capture_file.h"

namespace host {

inline constexpr int64_t kVgmRateHz = 44'100;
// The header counts the samples in 32 bits: a little over 27 hours.
inline constexpr int64_t kVgmMaxSamples = UINT32_MAX;

struct VgmWriter {
  CaptureFile file;
  std::vector<uint8_t> data;  // the commands after the header
  int64_t samples = 0;        // waited so far
  bool looped = false;
  size_t loop_data_offset = 0;
  int64_t loop_sample = 0;
  bool full = false;  // ended at kVgmMaxSamples: nothing after it is recorded
};

// A register write at sample `sample`; false, recording nothing, once the
// file is full.
bool VgmWrite(VgmWriter& vgm, int64_t sample, uint8_t reg, uint8_t value);

// The song starts over at sample `sample`; only the first time counts.
void VgmMarkLoop(VgmWriter& vgm, int64_t sample);

// Waits up to `sample` (at most kVgmMaxSamples), ends the data and writes
// the file; nullptr or the cause.
const char* VgmFinish(VgmWriter& vgm, int64_t sample);

}  // namespace host
