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

}  // namespace
}  // namespace host
