// SPDX-License-Identifier: GPL-2.0-or-later
// The machine's one reset and the host's hooks: what ResetMachine brings back
// to power-on, what it leaves attached, and hooks that say when they are full.
#include "pc/machine.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

#include "pc/clock.h"
#include "pc/host_hooks.h"
#include "pc/keyboard.h"
#include "pc/port_bus.h"
#include "pc/scripted_keys.h"
#include "pc/test_seams.h"
#include "pc/vga.h"

namespace {

int g_frames = 0;
int g_ticks = 0;
int g_writes = 0;
void CountFrame(const pc::FrameView&) {
  ++g_frames;
}
void CountTick() {
  ++g_ticks;
}
void CountWrite(void*, pc::EmuTime, uint8_t, uint8_t) {
  ++g_writes;
}
void Nothing() {}

class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::DetachHost();
    pc::ResetMachine();
    g_frames = g_ticks = g_writes = 0;
  }
  void TearDown() override {
    pc::DetachHost();
    pc::ResetMachine();
  }
};

TEST_F(MachineTest, ResetBringsEveryDeviceAndSeamBackToPowerOn) {
  pc::SetVideoModeBios(pc::kModeGraphics13h);
  pc::SetTimerHandler(CountTick);
  pc::KeyboardSend(pc::kScanEscMake);
  pc::KeyboardEscAtSample(1);
  pc::FailAllocationAfter(1);
  pc::AdvanceTo(pc::kPsPerSecond);
  ASSERT_GT(g_ticks, 0);

  pc::ResetMachine();
  EXPECT_EQ(pc::Now(), 0);
  EXPECT_EQ(pc::VideoMode(), pc::kModeText03h);
  EXPECT_EQ(pc::InPort(pc::kKeyboardDataPort), pc::kScanEnterBreak);  // no scripted Esc left
  EXPECT_EQ(pc::KeyboardSamples(), 1);
  void* block = pc::HeapAllocate(16);  // the failing heap is disarmed
  EXPECT_NE(block, nullptr);
  pc::HeapFree(block);
  const int ticks = g_ticks;
  pc::AdvanceTo(pc::kPsPerSecond);
  EXPECT_EQ(g_ticks, ticks);  // the timer handler is gone
}

TEST_F(MachineTest, ResetKeepsWhatTheHostAttached) {
  pc::SetPace(pc::Pace::kFrame);
  pc::SetFrameSink(CountFrame);
  ASSERT_TRUE(pc::AddOplListener(CountWrite, nullptr));
  pc::ResetMachine();
  EXPECT_EQ(pc::CurrentPace(), pc::Pace::kFrame);
  pc::SetVideoModeBios(pc::kModeGraphics13h);  // a frame in frame pace
  EXPECT_EQ(g_frames, 1);
  pc::OutPort(pc::kOplDataPort, 0);
  EXPECT_EQ(g_writes, 1);

  pc::DetachHost();
  EXPECT_EQ(pc::CurrentPace(), pc::Pace::kMachine);
  pc::OutPort(pc::kOplDataPort, 0);
  EXPECT_EQ(g_writes, 1);
}

TEST_F(MachineTest, FullHookTablesSaySoAndKeepWhatTheyHold) {
  for (int i = 0; i < pc::kMaxOplListeners; ++i)
    EXPECT_TRUE(pc::AddOplListener(CountWrite, nullptr)) << i;
  EXPECT_FALSE(pc::AddOplListener(CountWrite, nullptr));
  pc::OutPort(pc::kOplDataPort, 0);
  EXPECT_EQ(g_writes, pc::kMaxOplListeners);

  for (int i = 0; i < pc::kMaxExitHooks; ++i) EXPECT_TRUE(pc::AddExitHook(Nothing)) << i;
  EXPECT_FALSE(pc::AddExitHook(Nothing));
}

// What the host heard at the retraces, in order: 'f' frame, 'p' pacer,
// 's' retrace step, each with the emulated time it was given.
std::vector<std::pair<char, pc::EmuTime>> g_heard;
void HearFrame(const pc::FrameView& frame) {
  g_heard.emplace_back('f', frame.time);
}
void HearPacer(pc::EmuTime t) {
  g_heard.emplace_back('p', t);
}
void HearStep(pc::EmuTime t) {
  g_heard.emplace_back('s', t);
}

TEST_F(MachineTest, EachRetraceHandsTheFrameThenPacesThenRunsTheRetraceStep) {
  pc::SetFrameSink(HearFrame);
  pc::SetPacer(HearPacer);
  pc::SetRetraceStep(HearStep);
  g_heard.clear();
  pc::AdvanceTo(pc::RetraceStart(1));
  std::vector<std::pair<char, pc::EmuTime>> expected;
  for (int64_t frame = 0; frame <= 1; ++frame)
    for (const char hook : {'f', 'p', 's'}) expected.emplace_back(hook, pc::RetraceStart(frame));
  EXPECT_EQ(g_heard, expected);

  pc::DetachHost();
  g_heard.clear();
  pc::AdvanceTo(pc::RetraceStart(3));
  EXPECT_TRUE(g_heard.empty());
}

// In a child process: the signal's disposition as inherited, the handlers
// installed, the signal raised; exit 0 when the run goes on.
[[noreturn]] void RaiseAfterInstalling(int signal_number, void (*inherited)(int)) {
  std::signal(signal_number, inherited);
  pc::InstallBreakHandlers();
  std::raise(signal_number);
  pc::CheckBreak();
  std::_Exit(0);
}

TEST(BreakTest, SignalsBreakUnlessTheyWereIgnoredAtStart) {
  struct Case {
    const char* what;
    int signal_number;
    void (*inherited)(int);
    int exit_code;
  };
  const Case cases[] = {
      {"SIGINT", SIGINT, SIG_DFL, 255},
      {"SIGTERM", SIGTERM, SIG_DFL, 255},
      {"SIGHUP", SIGHUP, SIG_DFL, 255},
      {"SIGHUP under nohup", SIGHUP, SIG_IGN, 0},
      {"SIGINT of a background job", SIGINT, SIG_IGN, 0},
      {"SIGTERM ignored", SIGTERM, SIG_IGN, 0},
  };
  for (const Case& c : cases)
    EXPECT_EXIT(RaiseAfterInstalling(c.signal_number, c.inherited),
                ::testing::ExitedWithCode(c.exit_code), "")
        << c.what;
}

TEST(BreakTest, ABreakRequestedOnAnotherThreadEndsTheRunWith255) {
  EXPECT_EXIT(
      {
        std::thread display([] { pc::RequestBreak(); });
        display.join();
        pc::CheckBreak();
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(255), "");
}

}  // namespace
