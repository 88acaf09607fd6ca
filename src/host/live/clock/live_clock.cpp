// SPDX-License-Identifier: GPL-2.0-or-later
// The wall clock behind a live run: CLOCK_MONOTONIC, and absolute sleeps so
// that the waits add up to no drift.
#include "host/live/clock/live_clock.h"

#include <time.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include "pc/machine.h"

namespace host {
namespace {

constexpr int64_t kNsPerSecond = 1'000'000'000;
constexpr int64_t kPsPerNs = 1'000;
constexpr long kAwaitPollNs = 1'000'000;
// A paused emulation looks this often whether to go on (or break).
constexpr long kPausePollNs = 10'000'000;

int64_t MonotonicNs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * kNsPerSecond + now.tv_nsec;
}

struct LiveClockState {
  // Read by the display thread too, which runs before LiveClockStart: from
  // the program's start the wall clock is small (in picoseconds, the time
  // since the machine booted would pass 2^63 after 106 days).
  std::atomic<int64_t> epoch_ns{MonotonicNs()};
  std::atomic<bool> started{false};  // read by the audio thread
  LiveClockStats stats;
  LiveWaiter waiter = nullptr;
  // Set by the screen's thread; read by the emulation and the audio thread.
  std::atomic<bool> paused{false};
  std::atomic<int64_t> paused_at_ns{0};
};
LiveClockState g_live_clock;

}  // namespace

void LiveClockStart() {
  g_live_clock.stats = LiveClockStats{};
  g_live_clock.epoch_ns.store(MonotonicNs());
  // Paused before the start, the show holds from its first moment on.
  g_live_clock.paused_at_ns.store(g_live_clock.epoch_ns.load());
  g_live_clock.started.store(true);
}

bool LiveClockStarted() {
  return g_live_clock.started.load();
}

pc::EmuTime LiveWallNow() {
  return (MonotonicNs() - g_live_clock.epoch_ns.load()) * kPsPerNs;
}

void LiveSleepUntil(pc::EmuTime wall) {
  if (g_live_clock.waiter) {
    g_live_clock.waiter(wall);
    return;
  }
  const int64_t wake_ns = g_live_clock.epoch_ns.load() + wall / kPsPerNs;
  const timespec wake = {static_cast<time_t>(wake_ns / kNsPerSecond),
                         static_cast<long>(wake_ns % kNsPerSecond)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) == EINTR) {
  }
}

void SetLiveWaiter(LiveWaiter waiter) {
  g_live_clock.waiter = waiter;
}

void LiveClockResync(pc::EmuTime wall) {
  g_live_clock.epoch_ns.store(MonotonicNs() - wall / kPsPerNs);
}

void LiveClockPause() {
  if (g_live_clock.paused.load()) return;
  g_live_clock.paused_at_ns.store(MonotonicNs());
  g_live_clock.paused.store(true);
}

void LiveClockGoOn() {
  if (!g_live_clock.paused.load()) return;
  g_live_clock.epoch_ns.fetch_add(MonotonicNs() - g_live_clock.paused_at_ns.load());
  g_live_clock.paused.store(false);
}

bool LiveClockPaused() {
  return g_live_clock.paused.load();
}

namespace {

// The emulation waits out a pause: a host with a waiter of its own (a page)
// holds in it; otherwise the thread sleeps, looking now and then.
void HoldWhilePaused(pc::EmuTime emulated_now) {
  while (g_live_clock.paused.load()) {
    if (g_live_clock.waiter) {
      g_live_clock.waiter(emulated_now);
      continue;
    }
    const timespec pause = {0, kPausePollNs};
    nanosleep(&pause, nullptr);
    pc::CheckBreak();
  }
}

}  // namespace

void LiveClockHold(pc::EmuTime emulated_now) {
  LiveClockStats& s = g_live_clock.stats;
  const pc::EmuTime wall = LiveWallNow();
  if (wall < emulated_now) {
    s.largest_lead_ps = std::max(s.largest_lead_ps, emulated_now - wall);
    LiveSleepUntil(emulated_now);
  }
  // Held where the emulation stands: the wall clock resumes from the moment
  // of the pause, so the rest of the wait for this retrace comes after it.
  if (g_live_clock.paused.load()) {
    HoldWhilePaused(emulated_now);
    if (LiveWallNow() < emulated_now) LiveSleepUntil(emulated_now);
  }
  // Behind: the host was slow, or the sleep overshot; or held up, and then
  // the run goes on from here.
  const pc::EmuTime after = LiveWallNow();
  s.largest_lag_ps = std::max(s.largest_lag_ps, after - emulated_now);
  if (after - emulated_now > kLiveLargestLag_ps) LiveClockResync(emulated_now);
  const double wall_s = static_cast<double>(LiveWallNow()) / pc::kPsPerSecond;
  if (s.retraces == 0) s.first_retrace_wall_s = wall_s;
  s.last_retrace_wall_s = wall_s;
  ++s.retraces;
}

bool LiveClockAwait(bool (*ready)(), double limit_s) {
  const int64_t until_ns = MonotonicNs() + static_cast<int64_t>(limit_s * kNsPerSecond);
  for (;;) {
    if (ready()) return true;
    pc::CheckBreak();
    if (MonotonicNs() >= until_ns) return false;
    const timespec pause = {0, kAwaitPollNs};
    nanosleep(&pause, nullptr);
  }
}

double MonotonicSeconds() {
  return static_cast<double>(MonotonicNs()) / kNsPerSecond;
}

LiveClockStats LiveClockFigures() {
  return g_live_clock.stats;
}

}  // namespace host
