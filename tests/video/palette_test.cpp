// SPDX-License-Identifier: GPL-2.0-or-later
// Palette uploads and the two fades, step by step as the DAC sees them.
#include "video/palette.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/clock.h"
#include "pc/host_hooks.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace {

// Records the DAC's contents and the emulated time at each frame the machine hands out, then
// checks uploads and fades against that record. The fixture sets a pace that gives one frame per
// whole-palette upload and installs a sink that appends to a global list. A test notes the list's
// length before a fade and reads from there on, so its own setup upload is not counted.
struct Upload {
  pc::EmuTime time;
  video::Palette dac;
};
std::vector<Upload> g_uploads;

void KeepUpload(const pc::FrameView& f) {
  Upload u{f.time, {}};
  // Copied out, 256 entries of three bytes, so that later uploads cannot change what was recorded.
  std::copy(f.dac, f.dac + 768, u.dac.begin());
  g_uploads.push_back(u);
}

class PaletteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::SetPace(pc::Pace::kFrame);  // one frame per whole-palette upload
    pc::ResetMachine();
    // The list outlives a test. It is emptied and the sink installed only after the reset, so
    // nothing from before counts.
    g_uploads.clear();
    pc::SetFrameSink(KeepUpload);
  }
  void TearDown() override {
    // Sink and pace are global too, and would otherwise carry over into the next test.
    pc::SetFrameSink(nullptr);
    pc::SetPace(pc::Pace::kMachine);
  }
  static video::Palette Filled(uint8_t v) {
    video::Palette p;
    p.fill(v);
    return p;
  }
  // The sequence one component (entry 7, green) takes over the uploads.
  static std::vector<int> ComponentOverUploads(size_t from) {
    std::vector<int> seq;
    for (size_t i = from; i < g_uploads.size(); ++i) seq.push_back(g_uploads[i].dac[7 * 3 + 1]);
    return seq;
  }
};

TEST_F(PaletteTest, BothUploadsLeaveTheSameDacAndGetPaletteReadsItBack) {
  video::Palette p;
  // Components stay within the DAC's six bits, 0..63, and neighbours differ, so swapped bytes are
  // noticed.
  for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>((i * 13) % 64);
  video::SetPaletteByEntry(p);
  video::Palette by_entry;
  video::GetPalette(by_entry);
  // Wipes the first result; otherwise an upload that did nothing would still read back as p.
  video::SetPalette(Filled(0));
  video::SetPalette(p);
  video::Palette whole;
  video::GetPalette(whole);
  EXPECT_EQ(by_entry, p);
  EXPECT_EQ(whole, p);
}

TEST_F(PaletteTest, FadesRunTheirStatedSequences) {
  // The two fades are not mirror images. From 0, the fade to white first uploads 0 unchanged and
  // reaches 63 on the last of 64 steps; from 63, the fade to black starts at 62 and is at 0 one
  // step early.
  struct Case {
    uint8_t start;
    bool to_white;
    std::vector<int> head, tail;
  } cases[] = {
      {40, true, {40, 40, 41, 41, 41}, {62, 62, 63}},
      {0, true, {0, 1, 2, 3}, {61, 62, 63}},
      {63, true, {63, 63, 63}, {63, 63, 63}},
      {40, false, {39, 38, 38, 37, 36}, {1, 1, 0, 0}},
      {63, false, {62, 61, 60}, {1, 0, 0}},
      {0, false, {0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    video::SetPalette(Filled(c.start));
    const size_t first = g_uploads.size();
    c.to_white ? video::FadeToWhite() : video::FadeToBlack();
    std::vector<int> seq = ComponentOverUploads(first);
    // Must hold before the head and tail are cut out of seq by iterator.
    ASSERT_EQ(seq.size(), 64u);  // 64 steps even when nothing changes
    EXPECT_EQ(std::vector<int>(seq.begin(), seq.begin() + c.head.size()), c.head);
    EXPECT_EQ(std::vector<int>(seq.end() - c.tail.size(), seq.end()), c.tail);
  }
}

TEST_F(PaletteTest, EachFadeStepUploadsRightAfterARetraceEnds) {
  video::SetPalette(Filled(20));
  const size_t first = g_uploads.size();
  video::FadeToWhite();
  pc::EmuTime previous_end = -1;
  for (size_t i = first; i < g_uploads.size(); ++i) {
    const pc::EmuTime t = g_uploads[i].time;
    // The end of the latest retrace before the upload: the next end less one frame period. The
    // limit of 2'000'000'000 for 2 ms makes a time unit one picosecond.
    const pc::EmuTime retrace_end = pc::NextRetraceEnd(t) - (pc::RetraceEnd(1) - pc::RetraceEnd(0));
    EXPECT_LT(t - retrace_end, 2'000'000'000) << "upload " << i;  // within 2 ms of the retrace
    EXPECT_NE(retrace_end, previous_end);                         // one retrace per step
    previous_end = retrace_end;
  }
}

}  // namespace
