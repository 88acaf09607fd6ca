// SPDX-License-Identifier: GPL-2.0-or-later
// Emulated time and sample counts.
#include "host/sound/sample_time.h"

namespace host {

int64_t SampleAtTime(pc::EmuTime time, int64_t rate_hz) {
  return time / pc::kPsPerSecond * rate_hz + time % pc::kPsPerSecond * rate_hz / pc::kPsPerSecond;
}

pc::EmuTime SamplesToPs(int64_t samples, int rate_hz) {
  const int64_t seconds = samples / rate_hz;
  const int64_t rest = samples % rate_hz;
  return seconds * pc::kPsPerSecond + rest * pc::kPsPerSecond / rate_hz;
}

}  // namespace host
