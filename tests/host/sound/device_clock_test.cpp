// SPDX-License-Identifier: GPL-2.0-or-later
// Following the audio device's clock over hours of simulated callbacks.
#include "host/sound/device_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>

#include "host/sound/sample_time.h"

namespace host {
namespace {

constexpr int kRateHz = 48'000;
constexpr int kBufferSamples = 480;
constexpr pc::EmuTime kUs = pc::kPsPerSecond / 1'000'000;
constexpr pc::EmuTime kMs = 1000 * kUs;
constexpr int64_t kCallbacksPerHour = 3600LL * kRateHz / kBufferSamples;

// A device whose first callback comes `start` after the wall clock's zero,
// whose crystal runs `ppm` parts per million fast (negative: slow) and whose
// callbacks come up to `jitter` late, called for `hours`. The stream is
// rendered at the rate the clock steers to, as the audio callback does.
struct Device {
  pc::EmuTime start;
  double ppm;
  pc::EmuTime jitter;
  double hours;
};

struct SimulatedRun {
  DeviceClock clock;
  pc::EmuTime true_behind_end = 0;     // how far the stream truly lags at the end
  pc::EmuTime largest_true_drift = 0;  // of the true lag from the start's, after the first minute
};

SimulatedRun Simulate(const Device& device) {
  SimulatedRun run;
  EXPECT_TRUE(DeviceClockInit(run.clock, kRateHz, kBufferSamples));
  std::mt19937_64 random(7);
  std::uniform_int_distribution<pc::EmuTime> late(0, device.jitter);
  const auto callbacks = static_cast<int64_t>(device.hours * kCallbacksPerHour);
  const double wall_per_sample_ps =
      static_cast<double>(pc::kPsPerSecond) / kRateHz / (1.0 + device.ppm * 1e-6);
  // The wall time that the samples given so far stand for, at the rates
  // they were rendered for.
  double stream_ps = 0;
  for (int64_t i = 0; i < callbacks; ++i) {
    const int64_t samples = i * kBufferSamples;
    const auto due = static_cast<pc::EmuTime>(static_cast<double>(samples) * wall_per_sample_ps);
    DeviceClockFollow(run.clock, device.start + due + late(random), samples);
    run.true_behind_end = device.start + due - static_cast<pc::EmuTime>(stream_ps);
    const pc::EmuTime apart = run.true_behind_end - device.start;
    if (i > 60 * kRateHz / kBufferSamples)
      run.largest_true_drift = std::max(run.largest_true_drift, apart < 0 ? -apart : apart);
    stream_ps += static_cast<double>(kBufferSamples) * static_cast<double>(pc::kPsPerSecond) /
                 run.clock.steer_rate_hz;
  }
  return run;
}

TEST(DeviceClock, FollowsTheDeviceForHours) {
  struct Case {
    const char* what;
    Device device;
    pc::EmuTime largest_drift_below;  // as the clock measures it, from the start
    pc::EmuTime true_drift_below;     // the stream's true lag, after the first minute
    double steer_ppm;                 // where the steering settles
  };
  const Case cases[] = {
      {"a device on the wall clock", {0, 0, 0, 3}, 1 * kUs, 1 * kUs, 0},
      {"callbacks up to 2 ms late", {0, 0, 2 * kMs, 3}, 2 * kMs, 2 * kMs, 0},
      {"a crystal 50 ppm slow", {0, -50, 1 * kMs, 3}, 2 * kMs, 2 * kMs, -50},
      {"a crystal 50 ppm fast", {0, 50, 1 * kMs, 3}, 2 * kMs, 2 * kMs, 50},
      {"a sound server 500 ppm fast", {0, 500, 1 * kMs, 3}, 5 * kMs, 2 * kMs, 500},
      {"a device that starts 1.5 s late", {1500 * kMs, 0, 1 * kMs, 1}, 2 * kMs, 2 * kMs, 0},
  };
  for (const Case& c : cases) {
    const SimulatedRun run = Simulate(c.device);
    EXPECT_LT(run.clock.largest_drift_ps, c.largest_drift_below) << c.what;
    EXPECT_LT(run.largest_true_drift, c.true_drift_below) << c.what;
    EXPECT_NEAR(run.clock.steer * 1e6, c.steer_ppm, 25) << c.what;
    EXPECT_EQ(run.clock.underruns, 0) << c.what;
    // The lag followed is the true one, give or take the callbacks' jitter.
    const pc::EmuTime error = run.clock.behind_ps - run.true_behind_end;
    EXPECT_LT(error < 0 ? -error : error, c.device.jitter + 1 * kMs) << c.what;
    EXPECT_EQ(DeviceClockLatency(run.clock, 15 * kMs), 15 * kMs - run.clock.behind_ps) << c.what;
  }
}

// Beyond what the steering may take (a device some per cent off, as SDL's
// dummy driver is), the rate stays at its limit and the drift shows.
TEST(DeviceClock, ADeviceFarOffItsRateIsSteeredNoFurtherThanTheLimit) {
  const SimulatedRun run = Simulate({0, -30'000, 1 * kMs, 0.05});
  EXPECT_NEAR(run.clock.steer * 1e6, -kMaxSteerPpm, 1e-6);
  EXPECT_GT(run.clock.largest_drift_ps, 1000 * kMs);
}

// The music keeps to the picture from the device's first buffer on: a
// stream that starts late moves the writes' samples back by as much at once.
TEST(DeviceClock, ALateStartIsFollowedFromTheFirstCallback) {
  DeviceClock clock;
  ASSERT_TRUE(DeviceClockInit(clock, kRateHz, kBufferSamples));
  DeviceClockFollow(clock, 1500 * kMs, 0);
  EXPECT_EQ(clock.behind_ps, 1500 * kMs);
  EXPECT_EQ(DeviceClockLatency(clock, 15 * kMs), -1485 * kMs);
}

// A device that stalls for 1.5 s and then goes on at its pace: the lag is
// taken over at the first callback after the stall.
TEST(DeviceClock, AStallIsTakenOverAtOnce) {
  DeviceClock clock;
  ASSERT_TRUE(DeviceClockInit(clock, kRateHz, kBufferSamples));
  const pc::EmuTime buffer = SamplesToPs(kBufferSamples, kRateHz);
  pc::EmuTime now = 0;
  for (int64_t i = 0; i < 200; ++i) {
    if (i == 100) now += 1500 * kMs;
    DeviceClockFollow(clock, now, i * kBufferSamples);
    if (i == 100) {
      EXPECT_EQ(clock.behind_ps, 1500 * kMs);
    }
    now += buffer;
  }
  EXPECT_EQ(clock.underruns, 1);
  EXPECT_EQ(clock.behind_ps, 1500 * kMs);
  EXPECT_EQ(clock.largest_drift_ps, 0);  // a jump, not a drift
}

// The run held up for 3 s (Ctrl+Z): the device's callback after it sees
// the wall clock jump, and then the live clock taken back to where the run
// stood. Both are followed at once; neither is drift to steer against.
TEST(DeviceClock, AWallClockTakenBackIsFollowedAtOnce) {
  DeviceClock clock;
  ASSERT_TRUE(DeviceClockInit(clock, kRateHz, kBufferSamples));
  const pc::EmuTime buffer = SamplesToPs(kBufferSamples, kRateHz);
  pc::EmuTime now = 0;
  for (int64_t i = 0; i < 200; ++i) {
    if (i == 100) now += 3000 * kMs;
    if (i == 101) now -= 3000 * kMs;
    DeviceClockFollow(clock, now, i * kBufferSamples);
    now += buffer;
  }
  EXPECT_EQ(clock.behind_ps, 0);
  EXPECT_EQ(clock.largest_drift_ps, 0);
  EXPECT_EQ(clock.steer_rate_hz, kRateHz);
}

TEST(DeviceClock, ACallbackLateByMoreThanABufferIsAnUnderrun) {
  DeviceClock clock;
  ASSERT_TRUE(DeviceClockInit(clock, kRateHz, kBufferSamples));
  const pc::EmuTime buffer = 10 * kMs;
  pc::EmuTime now = 0;
  int64_t samples = 0;
  for (pc::EmuTime gap : {0 * kMs, buffer, buffer, 2 * buffer, 2 * buffer + kUs, buffer}) {
    now += gap;
    DeviceClockFollow(clock, now, samples);
    samples += kBufferSamples;
  }
  EXPECT_EQ(clock.underruns, 1);
}

TEST(DeviceClock, RefusesADeviceWithoutRateOrBuffer) {
  DeviceClock clock;
  EXPECT_FALSE(DeviceClockInit(clock, 0, kBufferSamples));
  EXPECT_FALSE(DeviceClockInit(clock, kRateHz, 0));
}

}  // namespace
}  // namespace host
