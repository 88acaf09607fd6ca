// SPDX-License-Identifier: GPL-2.0-or-later
// The emulated VGA: mode sets, the DAC's index protocol, the status bit in
// both paces, and which events give the host a frame.
#include "pc/vga.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/clock.h"
#include "pc/host_hooks.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/port_bus.h"
#include "pc/scripted_keys.h"

namespace {

std::vector<pc::FrameView> g_frames;
void KeepFrame(const pc::FrameView& f) {
  g_frames.push_back(f);
}

class VgaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::SetPace(pc::Pace::kMachine);
    pc::ResetMachine();
    g_frames.clear();
    pc::SetFrameSink(KeepFrame);
  }
  void TearDown() override {
    pc::SetFrameSink(nullptr);
    pc::SetPace(pc::Pace::kMachine);
  }
};

TEST_F(VgaTest, ModeSetsClearMemoryAndLoadTheDefaultPalettes) {
  pc::SetVideoModeBios(pc::kModeGraphics13h);
  for (size_t i = 0; i < pc::kDisplayBytes; i += 997) EXPECT_EQ(pc::DisplayMemory()[i], 0);
  const uint8_t* dac = pc::DacContents();
  // Entry 1 dark blue, 15 white, 16-31 greys up to 63, 32 the first hue (blue).
  EXPECT_EQ(std::vector<uint8_t>(dac + 3, dac + 6), (std::vector<uint8_t>{0, 0, 42}));
  EXPECT_EQ(std::vector<uint8_t>(dac + 45, dac + 48), (std::vector<uint8_t>{63, 63, 63}));
  EXPECT_EQ(dac[31 * 3], 63);
  EXPECT_EQ(std::vector<uint8_t>(dac + 96, dac + 99), (std::vector<uint8_t>{0, 0, 63}));
  EXPECT_EQ(dac[248 * 3], 0);
  pc::SetVideoModeBios(pc::kModeText03h);
  EXPECT_EQ(pc::TextMemory()[0], 0x20);
  EXPECT_EQ(pc::TextMemory()[3999], 0x07);
  // Text colour 6 (brown) is DAC entry 20; colour 8 (dark grey) entry 56.
  EXPECT_EQ(std::vector<uint8_t>(dac + 60, dac + 63), (std::vector<uint8_t>{42, 21, 0}));
  EXPECT_EQ(std::vector<uint8_t>(dac + 168, dac + 171), (std::vector<uint8_t>{21, 21, 21}));
}

TEST_F(VgaTest, DacIndexAdvancesAfterBlueAndKeepsSixBits) {
  pc::OutPort(pc::kDacWriteIndexPort, 254);
  for (uint8_t v : {1, 2, 3, 4, 5, 0xFF, 7}) pc::OutPort(pc::kDacDataPort, v);
  pc::OutPort(pc::kDacReadIndexPort, 254);
  std::vector<uint8_t> read;
  for (int i = 0; i < 6; ++i) read.push_back(pc::InPort(pc::kDacDataPort));
  EXPECT_EQ(read, (std::vector<uint8_t>{1, 2, 3, 4, 5, 63}));
  // The seventh write went to entry 0 after the index wrapped.
  EXPECT_EQ(pc::DacContents()[0], 7);
}

// WaitRetrace as the program writes it, on the raw port.
void WaitRetraceOnPort() {
  while ((pc::InPort(pc::kInputStatusPort) & pc::kRetraceBit) == 0) {
  }
  while ((pc::InPort(pc::kInputStatusPort) & pc::kRetraceBit) != 0) {
  }
}

TEST_F(VgaTest, BothPacesEndTheWaitAtTheSameRetrace) {
  for (pc::Pace pace : {pc::Pace::kMachine, pc::Pace::kFrame}) {
    pc::SetPace(pace);
    pc::ResetMachine();
    pc::Spend(pc::RetraceStart(2) + 5);  // inside retrace 2: the wait ends with it
    WaitRetraceOnPort();
    EXPECT_GE(pc::Now(), pc::RetraceEnd(2));
    EXPECT_LT(pc::Now(), pc::RetraceEnd(2) + 3'000'000);
    WaitRetraceOnPort();  // a second wait lasts a whole frame
    EXPECT_GE(pc::Now(), pc::RetraceEnd(3));
    EXPECT_LT(pc::Now(), pc::RetraceEnd(3) + 3'000'000);
  }
}

TEST_F(VgaTest, MachinePaceGivesAFrameAtEachRetrace) {
  pc::Spend(pc::RetraceStart(9) + 1);
  ASSERT_EQ(g_frames.size(), 10u);
  EXPECT_EQ(g_frames[4].time, pc::RetraceStart(4));
}

TEST_F(VgaTest, FramePaceGivesAFrameAtModeSetsPaletteUploadsScreenCopiesAndDraws) {
  pc::SetPace(pc::Pace::kFrame);
  static uint8_t ram_screen[pc::kDisplayBytes];
  pc::SetVideoModeBios(pc::kModeGraphics13h);  // 1
  pc::OutPort(pc::kDacWriteIndexPort, 0);
  for (int i = 0; i < 767; ++i) pc::OutPort(pc::kDacDataPort, 1);  // not yet whole
  EXPECT_EQ(g_frames.size(), 1u);
  pc::OutPort(pc::kDacDataPort, 1);                        // 2
  pc::CopyWords(pc::DisplayMemory(), ram_screen, 32'000);  // to RAM: none
  pc::CopyWords(ram_screen, pc::DisplayMemory(), 32'000);  // 3
  pc::FrameDrawn();                                        // 4
  pc::Spend(pc::RetraceStart(5));                          // retraces: none
  EXPECT_EQ(g_frames.size(), 4u);
}

TEST_F(VgaTest, ACopyIntoDisplayMemoryIsSeenHalfDoneByARetraceInsideIt) {
  static uint8_t white[pc::kDisplayBytes];
  std::fill(std::begin(white), std::end(white), 15);
  pc::SetVideoModeBios(pc::kModeGraphics13h);
  pc::Spend(pc::RetraceStart(0) - 2'000'000'000 - pc::Now());  // 2 ms before a retrace
  g_frames.clear();
  static uint8_t seen[pc::kDisplayBytes];
  pc::SetFrameSink(
      [](const pc::FrameView& f) { std::copy(f.display, f.display + pc::kDisplayBytes, seen); });
  pc::CopyWords(white, pc::DisplayMemory(), 32'000);
  EXPECT_EQ(seen[0], 15);
  EXPECT_EQ(seen[pc::kDisplayBytes - 1], 0);
}

TEST_F(VgaTest, OverlappingCopiesMoveWordByWordFromTheLowestAddressUp) {
  struct Case {
    const char* what;
    size_t src;
    size_t dst;
    std::vector<uint8_t> after;
  };
  // Bytes 0..7 hold 1..8; three words are copied.
  const Case cases[] = {
      {"one word up: the first word repeats", 0, 2, {1, 2, 1, 2, 1, 2, 1, 2}},
      {"one byte up: each word takes the byte just written", 0, 1, {1, 1, 2, 2, 4, 4, 6, 8}},
      {"one word down: a plain shift", 2, 0, {3, 4, 5, 6, 7, 8, 7, 8}},
      {"apart", 0, 6, {1, 2, 3, 4, 5, 6, 1, 2}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0};
    pc::CopyWords(bytes.data() + c.src, bytes.data() + c.dst, 3);
    bytes.resize(8);
    EXPECT_EQ(bytes, c.after) << c.what;
  }
}

TEST_F(VgaTest, KeyboardPortHoldsTheLastByteAndTheScriptedEsc) {
  EXPECT_EQ(pc::InPort(pc::kKeyboardDataPort), pc::kScanEnterBreak);
  pc::KeyboardEscAtSample(3);
  EXPECT_EQ(pc::InPort(pc::kKeyboardDataPort), pc::kScanEnterBreak);
  EXPECT_EQ(pc::InPort(pc::kKeyboardDataPort), pc::kScanEscMake);
  pc::KeyboardSend(0x81);  // Esc released: the scene would go on
  EXPECT_EQ(pc::InPort(pc::kKeyboardDataPort), pc::kScanEscMake);  // the script holds Esc down
  pc::ResetMachine();
  pc::KeyboardScheduleEscAt(pc::Now() + 1'000'000'000);
  EXPECT_EQ(pc::InPort(pc::kKeyboardDataPort), pc::kScanEnterBreak);
  pc::Spend(1'000'000'000);
  EXPECT_EQ(pc::InPort(pc::kKeyboardDataPort), pc::kScanEscMake);
}

}  // namespace
