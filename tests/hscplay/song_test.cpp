// The song on the emulated PC's timer tick: the keys' effects on its position
// (order steps, pause), its end and its fade.
#include "song.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "hsc_module_builder.h"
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

class SongTest : public ::testing::Test {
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
    hscplay::SongStart(module_.data(), module_.size(), length_.get(),
                       hscplay::PlayLength(*length_, 1));
  }
  void TearDown() override {
    hscplay::SongReset();
    pc::DetachHost();
  }
  // Runs the clock to just after tick n of the song.
  void RunToTick(int64_t n) { pc::AdvanceTo(pc::TimerTickTime(n) + 1); }

  std::vector<uint8_t> module_;
  std::unique_ptr<hsc::HscSongLength> length_;
  KeyOnCounter counter_;
};

TEST_F(SongTest, StepsBetweenOrderEntriesAtTheirOwnTimes) {
  RunToTick(20);
  EXPECT_EQ(hscplay::SongNow().position, 0);
  EXPECT_EQ(hscplay::SongNow().pattern, 2);
  hscplay::SongStep(+1);
  RunToTick(21);
  hscplay::SongPosition p = hscplay::SongNow();
  EXPECT_EQ(p.position, 1);
  EXPECT_EQ(p.pattern, 0);
  EXPECT_EQ(p.row, 0);
  EXPECT_EQ(p.entries, 3);
  // The song's clock now says where entry 1 starts in the song.
  EXPECT_NEAR(static_cast<double>(p.elapsed_ps - hscplay::TicksToPs(1 + kEntryTicks)), 0,
              static_cast<double>(hscplay::TicksToPs(1)));

  hscplay::SongStep(+1);
  hscplay::SongStep(+1);  // past the last entry: stays on it
  RunToTick(22);
  EXPECT_EQ(hscplay::SongNow().position, 2);
  EXPECT_EQ(hscplay::SongNow().row, 0);

  hscplay::SongStep(-1);
  RunToTick(23);
  EXPECT_EQ(hscplay::SongNow().position, 1);
  hscplay::SongStep(-1);
  hscplay::SongStep(-1);  // before the first: restarts it
  RunToTick(24);
  p = hscplay::SongNow();
  EXPECT_EQ(p.position, 0);
  EXPECT_EQ(p.row, 0);
  EXPECT_LT(p.elapsed_ps, hscplay::TicksToPs(3));
}

TEST_F(SongTest, PauseHoldsTheSongAndItsClockAndSilencesIt) {
  RunToTick(30);
  const hscplay::SongPosition before = hscplay::SongNow();
  hscplay::SongSetPaused(true);
  const int key_ons = counter_.key_ons;
  pc::AdvanceTo(pc::Now() + 5 * pc::kPsPerSecond);
  hscplay::SongPosition held = hscplay::SongNow();
  EXPECT_TRUE(held.paused);
  EXPECT_EQ(held.row, before.row);
  EXPECT_EQ(held.elapsed_ps, before.elapsed_ps);
  EXPECT_EQ(counter_.key_ons, key_ons);

  hscplay::SongSetPaused(false);
  pc::AdvanceTo(pc::Now() + pc::kPsPerSecond);
  const hscplay::SongPosition after = hscplay::SongNow();
  EXPECT_FALSE(after.paused);
  EXPECT_GT(after.row, before.row);
  EXPECT_NEAR(static_cast<double>(after.elapsed_ps - held.elapsed_ps),
              static_cast<double>(pc::kPsPerSecond), static_cast<double>(hscplay::TicksToPs(1)));
  EXPECT_GT(counter_.key_ons, key_ons);
}

TEST_F(SongTest, EndsAtItsLengthAfterFadingOut) {
  const pc::EmuTime end = hscplay::PlayLength(*length_, 1);
  pc::AdvanceTo(end - hscplay::kFadeOut_ps - hscplay::TicksToPs(1));
  EXPECT_FALSE(hscplay::SongNow().finished);
  const size_t levels_before_fade = counter_.carrier0_levels.size();
  pc::AdvanceTo(end - 1);
  // One level a tick over the last two seconds, growing quieter to the end.
  const std::vector<int> fade(counter_.carrier0_levels.begin() + levels_before_fade,
                              counter_.carrier0_levels.end());
  ASSERT_GE(fade.size(), 35u);
  for (size_t i = 1; i < fade.size(); ++i) EXPECT_GE(fade[i], fade[i - 1]);
  EXPECT_GE(fade.back(), 40);
  pc::AdvanceTo(end - 1);
  EXPECT_FALSE(hscplay::SongNow().finished);
  EXPECT_EQ(hscplay::SongNow().position, 2);
  pc::AdvanceTo(end);
  EXPECT_TRUE(hscplay::SongNow().finished);
  EXPECT_EQ(hscplay::SongNow().elapsed_ps, end);
}

}  // namespace
