// SPDX-License-Identifier: GPL-2.0-or-later
// A jump to any moment of a song: the chip the silent play leaves, played
// on with the machine's writes from there, gives the samples of an
// uninterrupted play, in the first pass and the second; the row keys' times
// are those of the rows as the song plays them.
#include "host/hscplay/seek.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "host/hscplay/play_length.h"
#include "host/sound/opl_timeline.h"
#include "host/sound/sample_time.h"
#include "music/music.h"
#include "music/music_song.h"
#include "pc/host_hooks.h"
#include "pc/machine.h"
#include "support/file_contents.h"

namespace {

constexpr size_t kChunk = 4096;

struct Heard {
  host::OplTimeline timeline;
  std::vector<int16_t> samples;  // from `from` on
  int64_t from = 0;
};

void RenderTo(Heard& h, int64_t sample) {
  int16_t out[kChunk];
  for (;;) {
    const int64_t at = h.timeline.rendered_samples;
    const size_t n = host::OplTimelineRender(h.timeline, sample, out, kChunk);
    if (n == 0) return;
    for (size_t i = 0; i < n; ++i)
      if (at + static_cast<int64_t>(i) >= h.from) h.samples.push_back(out[i]);
  }
}

void Listen(void* context, pc::EmuTime time, uint8_t reg, uint8_t value) {
  auto& h = *static_cast<Heard*>(context);
  RenderTo(h, host::SampleAtTime(time, opl::kOplRateHz));
  host::OplTimelineWrite(h.timeline, reg, value);
}

// The machine played on from where it stands to `until`, heard by `h`.
void PlayOn(Heard& h, pc::EmuTime until) {
  ASSERT_TRUE(pc::AddOplListener(Listen, &h));
  pc::AdvanceTo(until);
  RenderTo(h, host::SampleAtTime(until, opl::kOplRateHz));
  pc::RemoveOplListener(Listen, &h);
}

class SeekTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::DetachHost();
    module_.bytes = test_support::FileBytes(INTRO_SONG_PATH);
    length_ = std::make_unique<hsc::HscSongLength>();
    ASSERT_TRUE(hsc::HscFindLength(module_.bytes.data(), module_.bytes.size(),
                                   hscplay::SearchCapTicks(), *length_));
    end_ = hscplay::PlayLength(*length_, 2);
  }
  void TearDown() override { music::MusicStop(); }
  hscplay::Module module_;
  std::unique_ptr<hsc::HscSongLength> length_;
  pc::EmuTime end_ = 0;
};

TEST_F(SeekTest, TheChipOfAMomentPlaysOnAsTheUninterruptedPlay) {
  constexpr pc::EmuTime kSecond = pc::kPsPerSecond;
  for (pc::EmuTime at : {kSecond / 3, 61 * kSecond + 12'345, 179 * kSecond, 200 * kSecond}) {
    SCOPED_TRACE(at);
    const pc::EmuTime until = at + kSecond;
    // Uninterrupted: the song from its start, heard from `at` on.
    Heard whole;
    host::OplTimelineReset(whole.timeline, host::ChipOutput::kLinear);
    whole.from = host::SampleAtTime(at, opl::kOplRateHz);
    pc::ResetMachine();
    music::MusicInit();
    ASSERT_TRUE(pc::AddOplListener(Listen, &whole));
    music::MusicPlaySong(module_.bytes.data(), module_.bytes.size(), length_.get(), end_);
    pc::RemoveOplListener(Listen, &whole);
    PlayOn(whole, until);
    // Jumped: the chip of the moment, and the machine playing on from it.
    Heard jumped;
    host::OplTimelineReset(jumped.timeline, host::ChipOutput::kLinear);
    hscplay::PlaySilentlyTo(module_, *length_, end_, at, jumped.timeline.chip);
    EXPECT_EQ(pc::Now(), at);
    jumped.timeline.rendered_samples = jumped.timeline.chip.sample_count;
    EXPECT_EQ(jumped.timeline.rendered_samples, host::SampleAtTime(at, opl::kOplRateHz));
    jumped.from = jumped.timeline.rendered_samples;
    PlayOn(jumped, until);
    ASSERT_EQ(jumped.samples.size(), whole.samples.size());
    EXPECT_EQ(jumped.samples, whole.samples);
    int64_t loud = 0;
    for (int16_t v : whole.samples) loud += v > 500 || v < -500;
    EXPECT_GT(loud, 1000);
  }
}

TEST_F(SeekTest, RowStepsLandOnTheTicksThatPlayTheRows) {
  // The song starts at speed 2: row n of the first entry plays at tick 1 + 2n.
  const pc::EmuTime row5 = hscplay::TicksToPs(11);
  EXPECT_EQ(hscplay::RowTime(module_, row5, 0), row5);
  EXPECT_EQ(hscplay::RowTime(module_, row5 + 1, 0), row5);
  EXPECT_EQ(hscplay::RowTime(module_, row5, 1), hscplay::TicksToPs(13));
  EXPECT_EQ(hscplay::RowTime(module_, row5, -2), hscplay::TicksToPs(7));
  EXPECT_EQ(hscplay::RowTime(module_, row5, -100), 0);
}

}  // namespace
