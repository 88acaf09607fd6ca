// SPDX-License-Identifier: GPL-2.0-or-later
// The capture's register log: one line a write, TICK RR VV SAMPLE: the
// music's tick, the register and value in hex, and the first sample at the
// chip's rate (as in the WAV) that it affects.
#pragma once

#include <cstdint>
#include <string>

#include "host/capture/capture_file.h"

namespace host {

struct OplLogWriter {
  CaptureFile file;
};

// One write's line; nullptr or the cause.
const char* OplLogWrite(OplLogWriter& log, int64_t tick, uint8_t reg, uint8_t value,
                        int64_t sample);

// Writes what is pending; nullptr or the cause.
const char* OplLogFinish(OplLogWriter& log);

}  // namespace host
