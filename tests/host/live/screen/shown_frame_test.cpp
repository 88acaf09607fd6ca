// SPDX-License-Identifier: GPL-2.0-or-later
// Which frame a live screen shows at a refresh, and when that changes the
// picture.
#include "host/live/screen/shown_frame.h"

#include <gtest/gtest.h>

namespace host {
namespace {

// Pictures are offered to the presenter with an emulated time, then ShownFrameRefresh is called at
// chosen times to see whether it takes a frame and reports a visible change. The presenter is
// shared by the whole process, so it is reset before each use or a frame from an earlier test
// could be taken. The last test checks the cursor's blink by itself, as a function of time alone.
constexpr pc::EmuTime kFramePs = pc::kPsPerSecond / 70;

struct Picture {
  uint8_t mode = pc::kModeGraphics13h;
  uint8_t display[pc::kDisplayBytes] = {};
  uint8_t text[pc::kTextBytes] = {};
  uint8_t dac[pc::kDacBytes] = {};
};

pc::FrameView View(const Picture& p, pc::EmuTime time = 0) {
  return pc::FrameView{time, p.mode, p.display, p.text, p.dac};
}

void Offer(pc::EmuTime time, const Picture& p) {
  PresenterOffer(View(p, time));
}

class ShownFrameTest : public ::testing::Test {
 protected:
  void SetUp() override { PresenterReset(); }
  ShownFrame shown;
  Picture picture;
};

TEST_F(ShownFrameTest, TheFirstFrameIsAChangeEvenWhenBlack) {
  EXPECT_FALSE(ShownFrameRefresh(shown, kFramePs)) << "nothing offered yet";
  EXPECT_EQ(shown.frame->time, kNoFrame);
  Offer(2 * kFramePs, picture);
  EXPECT_FALSE(ShownFrameRefresh(shown, kFramePs)) << "not due yet";
  // A frame is due at a refresh of exactly its own time, not only after it.
  EXPECT_TRUE(ShownFrameRefresh(shown, 2 * kFramePs));
  EXPECT_EQ(shown.frame->time, 2 * kFramePs);
}

TEST_F(ShownFrameTest, ANewerFrameOfTheSamePictureIsNoChange) {
  Offer(kFramePs, picture);
  ASSERT_TRUE(ShownFrameRefresh(shown, kFramePs));
  Offer(2 * kFramePs, picture);
  EXPECT_FALSE(ShownFrameRefresh(shown, 2 * kFramePs));
  // The return value tells of the picture, not of the taking: the frame's time moves on even when
  // the answer is false.
  EXPECT_EQ(shown.frame->time, 2 * kFramePs) << "taken all the same";
  EXPECT_FALSE(ShownFrameRefresh(shown, 2 * kFramePs)) << "nothing newer";
}

TEST_F(ShownFrameTest, APixelOrAColourOrTheModeIsAChange) {
  Offer(kFramePs, picture);
  ASSERT_TRUE(ShownFrameRefresh(shown, kFramePs));
  pc::EmuTime t = kFramePs;
  // Edits pile up on the same picture, and each is offered one frame later so that it counts as
  // newer. The view compared at the end has time 0, so FrameCopyShows must not look at the time.
  const auto change = [&](auto edit, const char* what) {
    edit();
    t += kFramePs;
    Offer(t, picture);
    EXPECT_TRUE(ShownFrameRefresh(shown, t)) << what;
    EXPECT_TRUE(FrameCopyShows(*shown.frame, View(picture))) << what;
  };
  // The last byte of an array is edited, so a comparison that stops short would miss it.
  change([&] { picture.display[pc::kDisplayBytes - 1] = 1; }, "the last pixel");
  change([&] { picture.dac[pc::kDacBytes - 1] = 0x3F; }, "the last colour");
  // The mode changes to text before the character is written, so that the character is on the
  // screen being shown.
  change([&] { picture.mode = pc::kModeText03h; }, "the mode");
  change([&] { picture.text[0] = 'A'; }, "a character");
}

// The cursor blinks 8 frames on, 8 off: a change of the text screen's
// picture, not of the graphics screen's.
TEST_F(ShownFrameTest, TheCursorsBlinkChangesOnlyTheTextScreen) {
  const pc::EmuTime blink_ps = 8 * (pc::RetraceStart(1) - pc::RetraceStart(0));
  for (const uint8_t mode : {pc::kModeText03h, pc::kModeGraphics13h}) {
    PresenterReset();
    ShownFrame s;
    picture.mode = mode;
    Offer(kFramePs, picture);
    ASSERT_TRUE(ShownFrameRefresh(s, kFramePs));
    EXPECT_TRUE(s.cursor_visible);
    // No second frame is offered, so from here on a true result can come only from the cursor. One
    // picosecond before the boundary it is still on.
    EXPECT_FALSE(ShownFrameRefresh(s, blink_ps - 1));
    // The cursor's state flips in both modes; only in text mode does that count as a change.
    EXPECT_EQ(ShownFrameRefresh(s, blink_ps), mode == pc::kModeText03h);
    EXPECT_FALSE(s.cursor_visible);
    EXPECT_FALSE(ShownFrameRefresh(s, blink_ps + kFramePs));
    EXPECT_EQ(ShownFrameRefresh(s, 2 * blink_ps), mode == pc::kModeText03h);
    EXPECT_TRUE(s.cursor_visible);
  }
}

TEST(CursorBlink, EightFramesOnEightOff) {
  const pc::EmuTime mid_frame = (pc::RetraceStart(1) - pc::RetraceStart(0)) / 2;
  for (int frame = 0; frame < 40; ++frame) {
    // Times count from the first retrace, and the half frame keeps each sample away from the
    // edges. Frame 7 is on, 8 to 15 are off, and 16 is on again.
    const pc::EmuTime t = pc::RetraceStart(frame) - pc::RetraceStart(0) + mid_frame;
    EXPECT_EQ(CursorBlinkVisible(t), frame % 16 < 8) << frame;
  }
}

}  // namespace
}  // namespace host
