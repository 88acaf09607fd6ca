// SPDX-License-Identifier: GPL-2.0-or-later
// Following the audio device's clock.
#include "host/sound/device_clock.h"

#include <algorithm>
#include <cmath>

#include "host/sound/sample_time.h"

namespace host {
namespace {

// A critically damped loop: the drift is taken back within kSteerSeconds
// without overshoot, and a device that keeps off its rate is held by the
// integral with no lasting lag.
constexpr double kSteerOmega = 1.0 / kSteerSeconds;
constexpr double kSteerProportional = 2.0 * kSteerOmega;
constexpr double kSteerIntegral = kSteerOmega * kSteerOmega;
constexpr double kMaxSteer = kMaxSteerPpm * 1e-6;

double Seconds(pc::EmuTime ps) {
  return static_cast<double>(ps) / static_cast<double>(pc::kPsPerSecond);
}

void Steer(DeviceClock& clock, pc::EmuTime drift, pc::EmuTime since_last) {
  // A stream ahead of the wall clock (drift < 0) is taken faster: each
  // sample then stands for less time.
  const double error_s = Seconds(drift);
  clock.steer_integral = std::clamp(
      clock.steer_integral - kSteerIntegral * error_s * Seconds(since_last), -kMaxSteer, kMaxSteer);
  clock.steer =
      std::clamp(clock.steer_integral - kSteerProportional * error_s, -kMaxSteer, kMaxSteer);
  clock.steer_rate_hz = static_cast<int>(std::lround(clock.rate_hz * (1.0 + clock.steer)));
}

}  // namespace

bool DeviceClockInit(DeviceClock& clock, int rate_hz, int buffer_samples) {
  clock = DeviceClock{};
  if (rate_hz <= 0 || buffer_samples <= 0) return false;
  clock.rate_hz = rate_hz;
  clock.steer_rate_hz = rate_hz;
  clock.buffer_ps = SamplesToPs(buffer_samples, rate_hz);
  return true;
}

void DeviceClockFollow(DeviceClock& clock, pc::EmuTime now, int64_t samples_before) {
  // The samples given since the last callback were rendered for the rate
  // steered to then.
  clock.stream_ps += SamplesToPs(samples_before - clock.samples_seen, clock.steer_rate_hz);
  clock.samples_seen = samples_before;
  const pc::EmuTime behind = now - clock.stream_ps;
  const bool first = clock.callbacks++ == 0;
  const pc::EmuTime since_last = now - clock.last_callback;
  const bool ran_dry = !first && since_last > 2 * clock.buffer_ps;
  if (ran_dry) ++clock.underruns;
  // The wall clock taken back (a run held up goes on from where it stood):
  // as sudden as running dry, the other way.
  const bool jumped = ran_dry || (!first && since_last < 0);
  if (first) {
    clock.start_lag_ps = behind;
    clock.behind_ps = behind;
  } else if (jumped) {
    // The stream starts again where it is: a lag that came at once is no
    // drift to average, and following it slowly would place the writes of
    // the next half second each at a different latency.
    clock.jumps_ps += behind - clock.behind_ps;
    clock.behind_ps = behind;
  } else {
    clock.behind_ps += (behind - clock.behind_ps) / kDriftAveragingCallbacks;
  }
  clock.last_callback = now;
  const pc::EmuTime drift = clock.behind_ps - clock.start_lag_ps - clock.jumps_ps;
  if (!first && !jumped) Steer(clock, drift, since_last);
  clock.largest_drift_ps = std::max(clock.largest_drift_ps, drift < 0 ? -drift : drift);
}

pc::EmuTime DeviceClockLatency(const DeviceClock& clock, pc::EmuTime wanted_ps) {
  return wanted_ps - clock.behind_ps;
}

}  // namespace host
