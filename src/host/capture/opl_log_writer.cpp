// SPDX-License-Identifier: GPL-2.0-or-later
// The capture's register log.
#include "host/capture/opl_log_writer.h"

#include <cstdio>

namespace host {

const char* OplLogWrite(OplLogWriter& log, int64_t tick, uint8_t reg, uint8_t value,
                        int64_t sample) {
  char line[64];
  const int n =
      std::snprintf(line, sizeof line, "%lld %02X %02X %lld\n", static_cast<long long>(tick), reg,
                    value, static_cast<long long>(sample));
  return CaptureFilePut(log.file, line, static_cast<size_t>(n));
}

const char* OplLogFinish(OplLogWriter& log) {
  return CaptureFileFlush(log.file);
}

}  // namespace host
