// The live clock's wait for a device before the show's clock starts.
#include "host/live/live_clock.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace host
