// Following the audio device's clock.
#include "host/core/device_clock.h"

namespace host {

bool DeviceClockInit(DeviceClock& clock, int rate_hz, int buffer_samples) {
  clock = DeviceClock{};
  if (rate_hz <= 0 || buffer_samples <= 0) return false;
  clock.rate_hz = rate_hz;
  clock.buffer_ps = SamplesToPs(buffer_samples, rate_hz);
  return true;
}

void DeviceClockFollow(DeviceClock& clock, pc::EmuTime now, int64_t samples_before) {
  const pc::EmuTime behind = now - SamplesToPs(samples_before, clock.rate_hz);
  const bool first = clock.callbacks++ == 0;
  const bool ran_dry = !first && now - clock.last_callback > 2 * clock.buffer_ps;
  if (ran_dry) ++clock.underruns;
  if (first) {
    clock.start_lag_ps = behind;
    clock.behind_ps = behind;
  } else if (ran_dry) {
    // The stream starts again where it is: a lag that came at once is no
    // drift to average, and following it slowly would place the writes of
    // the next half second each at a different latency.
    clock.jumps_ps += behind - clock.behind_ps;
    clock.behind_ps = behind;
  } else {
    clock.behind_ps += (behind - clock.behind_ps) / kDriftAveragingCallbacks;
  }
  clock.last_callback = now;
  const pc::EmuTime apart = clock.behind_ps - clock.start_lag_ps - clock.jumps_ps;
  const pc::EmuTime drift = apart < 0 ? -apart : apart;
  if (drift > clock.largest_drift_ps) clock.largest_drift_ps = drift;
}

pc::EmuTime DeviceClockLatency(const DeviceClock& clock, pc::EmuTime wanted_ps) {
  return wanted_ps - clock.behind_ps;
}

pc::EmuTime SamplesToPs(int64_t samples, int rate_hz) {
  // Whole seconds and the rest apart: samples × 10¹² alone passes 2⁶³ after
  // 192 s at 48 kHz.
  const int64_t seconds = samples / rate_hz;
  const int64_t rest = samples % rate_hz;
  return seconds * pc::kPsPerSecond + rest * pc::kPsPerSecond / rate_hz;
}

}  // namespace host
