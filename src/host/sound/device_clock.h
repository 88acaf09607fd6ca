// SPDX-License-Identifier: GPL-2.0-or-later
// The audio device's clock against the wall clock. A sound device plays on
// its own crystal, a little faster or slower than the wall clock the
// emulation keeps to (a sound server's clock may be off by some hundred
// parts per million). The music is therefore resampled to the rate the
// device truly takes its samples at, steered so that the stream's lag
// behind the wall clock stays what it was at the device's start: each
// register write then sounds a fixed time after it was made, however long
// the run. Offsets that come at once (the device's late start, a stall, the
// wall clock taken back after the run was held up) are followed at once, by
// the latency the writes are placed at. Fed by
// the audio callback; no device, no threads.
#pragma once

#include <cstdint>

#include "pc/clock.h"

namespace host {

// Callbacks over which the stream's lag is averaged (scheduling jitter of
// single callbacks is not the device's clock).
inline constexpr int64_t kDriftAveragingCallbacks = 16;
// The steering: the rate follows the lag's drift within about this time,
// and never strays further from the nominal rate than kMaxSteerPpm (half a
// per cent, some 9 cents of pitch: beyond that the device is broken, and the
// drift is left to grow).
inline constexpr double kSteerSeconds = 10.0;
inline constexpr double kMaxSteerPpm = 5'000;

struct DeviceClock {
  int rate_hz = 0;
  pc::EmuTime buffer_ps = 0;  // one device buffer
  int64_t callbacks = 0;
  pc::EmuTime last_callback = 0;  // wall time of the latest callback
  // The rate the stream's samples are rendered for: the device's true rate
  // as the steering finds it. Starts at rate_hz.
  int steer_rate_hz = 0;
  double steer = 0;           // steer_rate_hz / rate_hz − 1, before rounding
  double steer_integral = 0;  // the part of it that holds a steady drift off
  // The wall time the samples given so far last, each at the rate it was
  // rendered for.
  int64_t samples_seen = 0;
  pc::EmuTime stream_ps = 0;
  // How far the stream lags the wall clock, averaged: the device's first
  // sample belongs to the wall clock's zero, so a device that starts late
  // is behind by as much from the first callback on.
  pc::EmuTime behind_ps = 0;
  // The lag at the first callback (the device's start), and the lag's jumps
  // at underruns after it: offsets taken over at once, not drift.
  pc::EmuTime start_lag_ps = 0;
  pc::EmuTime jumps_ps = 0;
  // The largest |behind − start lag − jumps|: how far the device's stream
  // and the wall clock came apart.
  pc::EmuTime largest_drift_ps = 0;
  // Callbacks that came more than a whole buffer later than the device's
  // pace: the device had run dry and played silence (SDL does not say so).
  // The lag is taken over at once then, not averaged.
  int64_t underruns = 0;
};

// A device of rate_hz that asks for buffer_samples at a time; false for a
// rate or buffer that is not positive.
bool DeviceClockInit(DeviceClock& clock, int rate_hz, int buffer_samples);

// The audio callback, before it renders: `now` is the wall clock (emulated
// time since the live clock's start), `samples_before` what the device has
// been given before this callback. Then render for clock.steer_rate_hz.
void DeviceClockFollow(DeviceClock& clock, pc::EmuTime now, int64_t samples_before);

// The latency from a register write's emulated time to its chip sample,
// given the latency wanted on a device that keeps to the wall clock.
pc::EmuTime DeviceClockLatency(const DeviceClock& clock, pc::EmuTime wanted_ps);

}  // namespace host
