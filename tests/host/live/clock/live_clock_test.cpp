// SPDX-License-Identifier: GPL-2.0-or-later
// The live clock's wait for a device before the show's clock starts, and
// its pause.
#include "host/live/clock/live_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "pc/machine.h"

namespace host {
namespace {

int g_looks = 0;
bool ReadyAtTheThirdLook() {
  return ++g_looks == 3;
}
bool NeverReady() {
  return false;
}
bool BreakWhileWaiting() {
  pc::RequestBreak();  // Ctrl+C, or the window closed, while the device is waited for
  return false;
}

TEST(LiveClockAwait, WaitsUntilReadyOrTheLimit) {
  g_looks = 0;
  EXPECT_TRUE(LiveClockAwait(ReadyAtTheThirdLook, 60.0));
  EXPECT_EQ(g_looks, 3);
  EXPECT_FALSE(LiveClockAwait(NeverReady, 0.02));
}

TEST(LiveClockAwait, ABreakEndsTheWait) {
  EXPECT_EXIT(LiveClockAwait(BreakWhileWaiting, 60.0), ::testing::ExitedWithCode(255), "");
}

constexpr pc::EmuTime kHeld_ps = pc::kPsPerSecond / 5;

TEST(LiveClockPause, GoingOnTakesTheWallClockUpWhereItStood) {
  LiveClockStart();
  LiveClockPause();
  const pc::EmuTime at_pause = LiveWallNow();
  std::this_thread::sleep_for(std::chrono::milliseconds(kHeld_ps / 1'000'000'000));
  LiveClockGoOn();
  // Less than the time held has passed on the wall clock since the pause.
  EXPECT_LT(LiveWallNow() - at_pause, kHeld_ps);
  EXPECT_FALSE(LiveClockPaused());
}

int g_waits = 0;
void GoOnAtTheThirdWait(pc::EmuTime) {
  if (++g_waits == 3) LiveClockGoOn();
}

// A page waits its own way, also for a retrace the emulation is behind on.
TEST(LiveClockPause, TheEmulationHoldsInTheHostsWaiter) {
  LiveClockStart();
  SetLiveWaiter(GoOnAtTheThirdWait);
  g_waits = 0;
  LiveClockPause();
  LiveClockHold(0);
  SetLiveWaiter(nullptr);
  EXPECT_EQ(g_waits, 3);
  EXPECT_FALSE(LiveClockPaused());
}

TEST(LiveClockPause, ABreakEndsThePause) {
  EXPECT_EXIT(
      {
        LiveClockStart();
        LiveClockPause();
        pc::RequestBreak();
        LiveClockHold(0);
      },
      ::testing::ExitedWithCode(255), "");
}

// Behind the wall clock by a little (a slow frame), the emulation runs on
// to catch up; held up for longer (Ctrl+Z, a debugger), it goes on from
// where it stood instead of racing through what it missed.
TEST(LiveClockHold, CatchesUpALittleAndGoesOnAfterAHoldUp) {
  constexpr pc::EmuTime kStood_ps = pc::kPsPerSecond;
  const struct {
    pc::EmuTime behind_ps;
    bool goes_on_from_where_it_stood;
  } cases[] = {
      {kLiveLargestLag_ps / 2, false},
      {kLiveLargestLag_ps * 2, true},
      {60 * pc::kPsPerSecond, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.behind_ps);
    LiveClockStart();
    LiveClockResync(kStood_ps + c.behind_ps);  // the wall clock has gone on meanwhile
    LiveClockHold(kStood_ps);
    const pc::EmuTime wall = LiveWallNow();
    EXPECT_EQ(wall < kStood_ps + c.behind_ps, c.goes_on_from_where_it_stood);
    EXPECT_GE(wall, kStood_ps);
    EXPECT_GE(LiveClockFigures().largest_lag_ps, c.behind_ps);
  }
}

}  // namespace
}  // namespace host
