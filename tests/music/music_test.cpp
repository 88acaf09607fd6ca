// SPDX-License-Identifier: GPL-2.0-or-later
// The three Music operations on the emulated PC: what reaches the AdLib
// card, and on which timer tick.
#include "music/music.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "hsc_module_builder.h"
#include "pc/adlib.h"
#include "pc/clock.h"
#include "pc/host_hooks.h"
#include "pc/machine.h"

namespace {

using hsc_test::ModuleBuilder;
using hsc_test::Note;

struct CardWrite {
  pc::EmuTime time;
  int64_t tick;  // timer ticks since the clock started
  uint8_t reg;
  uint8_t value;
};

class MusicOnThePc : public testing::Test {
 protected:
  void SetUp() override {
    pc::ResetMachine();
    pc::DetachHost();
    ASSERT_TRUE(pc::AddOplListener(Record, this));
    music::MusicInit();
  }
  void TearDown() override {
    music::MusicStop();
    pc::DetachHost();
  }
  static void Record(void* self, pc::EmuTime time, uint8_t reg, uint8_t value) {
    static_cast<MusicOnThePc*>(self)->writes.push_back(
        {time, pc::TimerTicksSinceStart(), reg, value});
  }
  void AdvanceTicks(int n) { pc::AdvanceTo(pc::TimerTickTime(pc::TimerTicksSinceStart() + n) + 1); }
  std::vector<CardWrite> Writing(uint8_t reg) const {
    std::vector<CardWrite> out;
    for (const CardWrite& w : writes)
      if (w.reg == reg) out.push_back(w);
    return out;
  }

  std::vector<CardWrite> writes;
};

// A held note on channel 0 (carrier at full level) and a new note on
// channel 1 every row, so the song is seen to run.
std::vector<uint8_t> BusySong() {
  ModuleBuilder m;
  for (int row = 0; row < 64; ++row) m.Cell(0, row, 1, Note(4, row % 12), 0);
  m.Cell(0, 0, 0, Note(4, 0), 0);
  return m.bytes;
}

TEST_F(MusicOnThePc, PlayWritesStartUpAtOnceAndTheFirstRowAtTheNextTick) {
  std::vector<uint8_t> song = BusySong();
  pc::AdvanceTo(pc::TimerTickTime(3) + 1000);
  music::MusicPlay(song.data(), song.size());
  ASSERT_EQ(writes.size(), 3u + 9 * 12);
  EXPECT_EQ(writes.front().reg, 0x01);
  EXPECT_LT(writes.back().time, pc::TimerTickTime(4));
  AdvanceTicks(1);
  std::vector<CardWrite> pitch = Writing(0xA1);
  ASSERT_EQ(pitch.size(), 1u);
  EXPECT_EQ(pitch[0].tick, 4);
  EXPECT_GE(pitch[0].time, pc::TimerTickTime(4));
}

TEST_F(MusicOnThePc, TooShortModuleWritesNothingAndTakesNoTick) {
  std::vector<uint8_t> scrap(100, 0x55);
  music::MusicPlay(scrap.data(), scrap.size());
  AdvanceTicks(50);
  EXPECT_TRUE(writes.empty());
}

TEST_F(MusicOnThePc, FadeTakesOneEqualAmplitudeStepATickAndTheSongRunsOn) {
  std::vector<uint8_t> song = BusySong();
  music::MusicPlay(song.data(), song.size());
  AdvanceTicks(5);
  int64_t fade_call_tick = pc::TimerTicksSinceStart();
  music::MusicFade();
  AdvanceTicks(63 + 20);
  std::vector<CardWrite> carrier = Writing(0x43);                    // channel 0's carrier level
  std::vector<CardWrite> faded(carrier.begin() + 1, carrier.end());  // after start-up
  ASSERT_EQ(faded.size(), 63u);
  for (int step = 1; step <= 63; ++step) {
    EXPECT_EQ(faded[step - 1].tick, fade_call_tick + step);
    EXPECT_EQ(faded[step - 1].value, hsc::HscFadeAttenuation(step)) << step;
  }
  EXPECT_EQ(faded.back().value, 0x3F);
  // Notes go on after the fade has reached silence.
  EXPECT_GT(Writing(0xA1).back().tick, fade_call_tick + 63 + 10);
}

// The program fades the palette over 154 retraces (64 + 64 + 26) after the
// music fade starts and then stops the music: the song must still be heard.
TEST_F(MusicOnThePc, StopAfterThePaletteFadesCutsTheFadeAtAboutAThird) {
  std::vector<uint8_t> song = BusySong();
  music::MusicPlay(song.data(), song.size());
  AdvanceTicks(30);
  music::MusicFade();
  pc::EmuTime retrace_ps = pc::RetraceStart(1) - pc::RetraceStart(0);
  pc::AdvanceTo(pc::Now() + 154 * retrace_ps);
  size_t before_stop = writes.size();
  music::MusicStop();
  std::vector<CardWrite> carrier(writes.begin(), writes.begin() + before_stop);
  uint8_t last_level = 0;
  for (const CardWrite& w : carrier)
    if (w.reg == 0x43) last_level = w.value & 0x3F;
  double amplitude = std::pow(10.0, -last_level * 0.75 / 20.0);
  EXPECT_GT(amplitude, 0.25);
  EXPECT_LT(amplitude, 0.45);
}

TEST_F(MusicOnThePc, StopSilencesAtOnceAndNothingIsWrittenAfterwards) {
  std::vector<uint8_t> song = BusySong();
  music::MusicPlay(song.data(), song.size());
  AdvanceTicks(7);
  size_t before = writes.size();
  pc::EmuTime stop_time = pc::Now();
  music::MusicStop();
  std::vector<CardWrite> stop(writes.begin() + before, writes.end());
  ASSERT_EQ(stop.size(), 27u);
  for (int c = 0; c < 9; ++c) {
    EXPECT_EQ(stop[3 * c].reg, 0xB0 + c);
    EXPECT_EQ(stop[3 * c].value & 0x20, 0) << "channel " << c << " still keyed";
    EXPECT_EQ(stop[3 * c + 1].value & 0x3F, 0x3F);
    EXPECT_EQ(stop[3 * c + 2].value & 0x3F, 0x3F);
  }
  EXPECT_LT(stop.back().time, stop_time + 100'000'000);  // within 0.1 ms
  AdvanceTicks(200);
  EXPECT_EQ(writes.size(), before + 27);
  music::MusicFade();
  AdvanceTicks(10);
  EXPECT_EQ(writes.size(), before + 27);
}

}  // namespace
