// SPDX-License-Identifier: GPL-2.0-or-later
// A player's song on the music kit's timer tick: steps between order
// entries, pause, its end and its fade.
#include "music/music_song.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "hsc_module_builder.h"
#include "music/music.h"
#include "pc/clock.h"
#include "pc/host_hooks.h"
#include "pc/machine.h"

namespace {

using hsc_test::ModuleBuilder;

constexpr int64_t kEntryTicks = 128;  // 64 rows at 2 ticks a row

// Key-ons on any channel, and the levels written to channel 0's carrier.
struct KeyOnCounter {
  int key_ons = 0;
  std::vector<int> carrier0_levels;
  static void Listen(void* self, pc::EmuTime, uint8_t reg, uint8_t value) {
    auto* c = static_cast<KeyOnCounter*>(self);
    if (reg >= 0xB0 && reg <= 0xB8 && (value & 0x20)) ++c->key_ons;
    if (reg == 0x43) c->carrier0_levels.push_back(value & 0x3F);
  }
};

class MusicSong : public ::testing::Test {
 protected:
  void SetUp() override {
    ModuleBuilder m(3);
    m.Orders({2, 0, 1, 0xFF});  // entries 0, 1, 2 play patterns 2, 0, 1
    for (int p = 0; p < 3; ++p)
      for (int row = 0; row < 64; row += 8) m.Cell(p, row, 0, hsc_test::Note(4, p), 0);
    module_ = m.bytes;
    length_ = std::make_unique<hsc::HscSongLength>();
    ASSERT_TRUE(hsc::HscFindLength(module_.data(), module_.size(), 100'000, *length_));
    pc::DetachHost();
    pc::ResetMachine();
    ASSERT_TRUE(pc::AddOplListener(KeyOnCounter::Listen, &counter_));
    music::MusicPlaySong(module_.data(), module_.size(), length_.get(), End());
  }
  void TearDown() override {
    music::MusicInit();
    pc::DetachHost();
  }
  // One pass of the song: to the tick that would start it over.
  pc::EmuTime End() const { return pc::TimerTickTime(length_->end_tick); }
  // Runs the clock to just after tick n of the song.
  void RunToTick(int64_t n) { pc::AdvanceTo(pc::TimerTickTime(n) + 1); }

  std::vector<uint8_t> module_;
  std::unique_ptr<hsc::HscSongLength> length_;
  KeyOnCounter counter_;
};

TEST_F(MusicSong, StepsBetweenOrderEntriesAtTheirOwnTimes) {
  RunToTick(20);
  EXPECT_EQ(music::MusicSongNow().position, 0);
  EXPECT_EQ(music::MusicSongNow().pattern, 2);
  music::MusicStepEntry(+1);
  RunToTick(21);
  music::MusicSongPosition p = music::MusicSongNow();
  EXPECT_EQ(p.position, 1);
  EXPECT_EQ(p.pattern, 0);
  EXPECT_EQ(p.row, 0);
  EXPECT_EQ(p.entries, 3);
  // The song's clock now says where entry 1 starts in the song.
  EXPECT_NEAR(static_cast<double>(p.elapsed_ps - pc::TimerTickTime(1 + kEntryTicks)), 0,
              static_cast<double>(pc::TimerTickTime(1)));

  music::MusicStepEntry(+1);
  music::MusicStepEntry(+1);  // past the last entry: stays on it
  RunToTick(22);
  EXPECT_EQ(music::MusicSongNow().position, 2);
  EXPECT_EQ(music::MusicSongNow().row, 0);

  music::MusicStepEntry(-1);
  RunToTick(23);
  EXPECT_EQ(music::MusicSongNow().position, 1);
  music::MusicStepEntry(-1);
  music::MusicStepEntry(-1);  // before the first: restarts it
  RunToTick(24);
  p = music::MusicSongNow();
  EXPECT_EQ(p.position, 0);
  EXPECT_EQ(p.row, 0);
  EXPECT_LT(p.elapsed_ps, pc::TimerTickTime(3));
}

TEST_F(MusicSong, PauseHoldsTheSongAndItsClockAndSilencesIt) {
  RunToTick(30);
  const music::MusicSongPosition before = music::MusicSongNow();
  music::MusicSetPaused(true);
  const int key_ons = counter_.key_ons;
  pc::AdvanceTo(pc::Now() + 5 * pc::kPsPerSecond);
  music::MusicSongPosition held = music::MusicSongNow();
  EXPECT_TRUE(held.paused);
  EXPECT_EQ(held.row, before.row);
  EXPECT_EQ(held.elapsed_ps, before.elapsed_ps);
  EXPECT_EQ(counter_.key_ons, key_ons);

  music::MusicSetPaused(false);
  pc::AdvanceTo(pc::Now() + pc::kPsPerSecond);
  const music::MusicSongPosition after = music::MusicSongNow();
  EXPECT_FALSE(after.paused);
  EXPECT_GT(after.row, before.row);
  EXPECT_NEAR(static_cast<double>(after.elapsed_ps - held.elapsed_ps),
              static_cast<double>(pc::kPsPerSecond), static_cast<double>(pc::TimerTickTime(1)));
  EXPECT_GT(counter_.key_ons, key_ons);
}

TEST_F(MusicSong, EndsAtItsLengthAfterFadingOut) {
  const pc::EmuTime end = End();
  pc::AdvanceTo(end - music::kMusicEndFade_ps - pc::TimerTickTime(1));
  EXPECT_FALSE(music::MusicSongNow().finished);
  const size_t levels_before_fade = counter_.carrier0_levels.size();
  pc::AdvanceTo(end - 1);
  // One level a tick over the last two seconds, growing quieter to the end.
  const std::vector<int> fade(counter_.carrier0_levels.begin() + levels_before_fade,
                              counter_.carrier0_levels.end());
  ASSERT_GE(fade.size(), 35u);
  for (size_t i = 1; i < fade.size(); ++i) EXPECT_GE(fade[i], fade[i - 1]);
  EXPECT_GE(fade.back(), 40);
  pc::AdvanceTo(end - 1);
  EXPECT_FALSE(music::MusicSongNow().finished);
  EXPECT_EQ(music::MusicSongNow().position, 2);
  pc::AdvanceTo(end);
  EXPECT_TRUE(music::MusicSongNow().finished);
  EXPECT_EQ(music::MusicSongNow().elapsed_ps, end);
}

// An end moved past the first pass: the song plays on into its second pass,
// which the position counts, and ends at the new end; moved back to one
// already passed, it ends at the next tick.
TEST_F(MusicSong, AnEndMovedOnPlaysFurtherPassesAndOneMovedBackEndsIt) {
  EXPECT_EQ(music::MusicSongNow().pass, 1);
  music::MusicSetEnd(3 * End());
  pc::AdvanceTo(End() + pc::kPsPerSecond);
  music::MusicSongPosition p = music::MusicSongNow();
  EXPECT_FALSE(p.finished);
  EXPECT_EQ(p.pass, 2);
  EXPECT_EQ(p.position, 0);
  music::MusicSetEnd(End());
  RunToTick(length_->end_tick + 40);
  EXPECT_TRUE(music::MusicSongNow().finished);
}

TEST_F(MusicSong, AJumpBackOutOfTheFadePlaysAtFullLoudnessAgain) {
  const int full = counter_.carrier0_levels.back();  // as the start-up wrote it
  RunToTick(length_->end_tick - 10);
  ASSERT_GT(counter_.carrier0_levels.back(), full);
  music::MusicStepEntry(-1);
  RunToTick(length_->end_tick - 8);
  EXPECT_EQ(music::MusicSongNow().position, 1);
  EXPECT_EQ(counter_.carrier0_levels.back(), full);
  // ... and fades again as the song comes back to its end.
  const music::MusicSongPosition p = music::MusicSongNow();
  pc::AdvanceTo(pc::Now() + (p.end_ps - p.elapsed_ps) - 1);
  EXPECT_FALSE(music::MusicSongNow().finished);
  EXPECT_GE(counter_.carrier0_levels.back(), 40);
}

}  // namespace
