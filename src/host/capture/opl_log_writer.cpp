// The capture's register log.
#include "host/capture/opl_log_writer.h"

#include <cstdio>

namespace host {
namespace {

// A block of lines at a time, not a write of the file's per register write.
constexpr size_t kBlockBytes = 4096;

}  // namespace

const char* OplLogWrite(OplLogWriter& log, int64_t tick, uint8_t reg, uint8_t value,
                        int64_t sample) {
  char line[64];
  const int n =
      std::snprintf(line, sizeof line, "%lld %02X %02X %lld\n", static_cast<long long>(tick), reg,
                    value, static_cast<long long>(sample));
  if (log.pending.size() + static_cast<size_t>(n) > kBlockBytes)
    if (const char* cause = OplLogFinish(log)) return cause;
  log.pending.append(line, static_cast<size_t>(n));
  return nullptr;
}

const char* OplLogFinish(OplLogWriter& log) {
  const char* cause = CaptureFilePut(log.file, log.pending.data(), log.pending.size());
  log.pending.clear();
  return cause;
}

}  // namespace host
