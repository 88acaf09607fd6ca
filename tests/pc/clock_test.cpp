// SPDX-License-Identifier: GPL-2.0-or-later
// The emulated clock: retrace and timer rates, events at their times, and the
// time an interrupt handler takes from the main flow.
#include "pc/clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "pc/host_hooks.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace {

class ClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::SetPace(pc::Pace::kMachine);
    pc::ResetMachine();
    pc::SetTimerHandler(nullptr);
  }
  void TearDown() override { pc::SetTimerHandler(nullptr); }
};

TEST_F(ClockTest, RetraceRecursAtTheVgaFrameRate) {
  const double period_s = static_cast<double>(pc::RetraceStart(70'086) - pc::RetraceStart(0)) /
                          pc::kPsPerSecond / 70'086;
  EXPECT_NEAR(1.0 / period_s, 70.086, 0.001);
  // Two lines of 800 dots at 25.175 MHz.
  EXPECT_NEAR(static_cast<double>(pc::RetraceEnd(5) - pc::RetraceStart(5)), 1600 / 25.175e6 * 1e12,
              2);
}

TEST_F(ClockTest, TimerTicksAtTheBiosRate) {
  EXPECT_NEAR(1e12 * 1000 / static_cast<double>(pc::TimerTickTime(1000)), 18.2065, 0.0001);
}

TEST_F(ClockTest, RetraceStatusFollowsThePositionInTheFrame) {
  const pc::EmuTime start = pc::RetraceStart(3), end = pc::RetraceEnd(3);
  EXPECT_FALSE(pc::InRetrace(start - 1));
  EXPECT_TRUE(pc::InRetrace(start));
  EXPECT_TRUE(pc::InRetrace(end - 1));
  EXPECT_FALSE(pc::InRetrace(end));
  EXPECT_EQ(pc::NextRetraceEnd(start), end);
  EXPECT_EQ(pc::NextRetraceEnd(end), pc::RetraceEnd(4));
  EXPECT_EQ(pc::NextRetraceStart(start), pc::RetraceStart(4));
}

// The answers do not depend on the order of the questions (the clock keeps
// the times of the frame asked about last): times around the edges of
// frames near and far, asked forwards, backwards and leaping, against the
// definition by the retraces' own times.
TEST_F(ClockTest, RetraceQuestionsAgreeWithTheRetraceTimesInAnyOrder) {
  std::vector<pc::EmuTime> times;
  for (const int64_t f : {0, 1, 2, 699, 700, 70'086, 7'008'600}) {
    for (const pc::EmuTime edge : {pc::RetraceStart(f), pc::RetraceEnd(f)})
      for (const pc::EmuTime d : {-1, 0, 1}) times.push_back(edge + d);
    times.push_back((pc::RetraceEnd(f) + pc::RetraceStart(f + 1)) / 2);
  }
  std::vector<pc::EmuTime> order = times;
  order.insert(order.end(), times.rbegin(), times.rend());
  for (size_t i = 0; i < times.size(); i += 2) order.push_back(times[(i * 7) % times.size()]);
  const pc::EmuTime period = pc::RetraceStart(1) - pc::RetraceStart(0);
  for (const pc::EmuTime t : order) {
    if (t < 0) continue;
    bool in = false;
    pc::EmuTime next_start = INT64_MAX, next_end = INT64_MAX;
    for (int64_t f = std::max<int64_t>(0, t / period - 2); f <= t / period + 2; ++f) {
      in = in || (pc::RetraceStart(f) <= t && t < pc::RetraceEnd(f));
      if (pc::RetraceStart(f) > t) next_start = std::min(next_start, pc::RetraceStart(f));
      if (pc::RetraceEnd(f) > t) next_end = std::min(next_end, pc::RetraceEnd(f));
    }
    EXPECT_EQ(pc::InRetrace(t), in) << t;
    EXPECT_EQ(pc::NextRetraceStart(t), next_start) << t;
    EXPECT_EQ(pc::NextRetraceEnd(t), next_end) << t;
  }
}

int g_ticks_seen = 0;
pc::EmuTime g_tick_times[4];
void CountTick() {
  if (g_ticks_seen < 4) g_tick_times[g_ticks_seen] = pc::Now();
  ++g_ticks_seen;
  pc::Spend(1'000'000);  // the handler's own work: 1 µs
}

TEST_F(ClockTest, TimerHandlerRunsAtEachTickAndItsTimeDelaysTheMainFlow) {
  g_ticks_seen = 0;
  pc::SetTimerHandler(CountTick);
  pc::Spend(pc::TimerTickTime(3) + 10);
  EXPECT_EQ(g_ticks_seen, 3);
  for (int n = 0; n < 3; ++n) EXPECT_GE(g_tick_times[n], pc::TimerTickTime(n + 1));
  EXPECT_EQ(g_tick_times[0], pc::TimerTickTime(1));
  EXPECT_EQ(pc::Now(), pc::TimerTickTime(3) + 10 + 3 * 1'000'000);
  EXPECT_EQ(pc::TimerTicksSinceStart(), 3);
}

TEST_F(ClockTest, AdvanceToEndsAtTheTimeAskedWhateverTheHandlersSpent) {
  struct Case {
    const char* what;
    pc::EmuTime t;
    int ticks;
  };
  const Case cases[] = {
      {"before the first tick", pc::TimerTickTime(1) - 1, 0},
      {"after one tick", pc::TimerTickTime(1) + 2'000'000, 1},
      {"after three ticks", pc::TimerTickTime(3) + 2'000'000, 3},
      {"a minute of ticks", 60 * pc::kPsPerSecond, 1092},
  };
  for (const Case& c : cases) {
    pc::ResetMachine();
    g_ticks_seen = 0;
    pc::SetTimerHandler(CountTick);
    pc::AdvanceTo(c.t);
    EXPECT_EQ(pc::Now(), c.t) << c.what;
    EXPECT_EQ(g_ticks_seen, c.ticks) << c.what;
  }
}

TEST_F(ClockTest, AdvanceToEndsWhereAHandlerRunningPastItEnds) {
  g_ticks_seen = 0;
  pc::SetTimerHandler(CountTick);
  pc::AdvanceTo(pc::TimerTickTime(1) + 500'000);  // inside the handler's 1 µs
  EXPECT_EQ(pc::Now(), pc::TimerTickTime(1) + 1'000'000);
  pc::AdvanceTo(pc::TimerTickTime(1) + 700'000);  // already behind: nothing moves
  EXPECT_EQ(pc::Now(), pc::TimerTickTime(1) + 1'000'000);
  EXPECT_EQ(g_ticks_seen, 1);
}

}  // namespace
