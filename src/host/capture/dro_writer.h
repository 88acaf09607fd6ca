// SPDX-License-Identifier: GPL-2.0-or-later
// The capture's DOSBox Raw OPL 2.0 file: the writes through a codemap of the
// registers used, with delays between them in milliseconds, kept in memory
// and written whole at the end.
#pragma once

#include <cstdint>
#include <vector>

#include "host/capture/capture_file.h"

namespace host {

// The header counts milliseconds and pairs in 32 bits.
inline constexpr int64_t kDroMaxMs = UINT32_MAX;

struct DroWriter {
  CaptureFile file;
  std::vector<uint8_t> pairs;    // code, value
  std::vector<uint8_t> codemap;  // code -> register
  int code_of_register[256];     // -1: none yet
  int64_t ms = 0;                // delayed so far
  bool full = false;             // ended at kDroMaxMs: nothing after it is recorded
};

enum class DroWritten {
  kYes,
  kCodemapFull,  // no room for another register: this one is left out
  kFileFull,     // past kDroMaxMs: nothing more is recorded
};

// Nothing recorded yet.
void DroReset(DroWriter& dro);

// A register write at millisecond `ms`, or why it was not recorded.
DroWritten DroWrite(DroWriter& dro, int64_t ms, uint8_t reg, uint8_t value);

// Delays up to `ms` (at most kDroMaxMs) and writes the file; nullptr or the
// cause.
const char* DroFinish(DroWriter& dro, int64_t ms);

}  // namespace host
