// SPDX-License-Identifier: GPL-2.0-or-later
// Which emulated frame the window shows at a refresh of the real display.
#include "host/live/screen/presenter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace host {
namespace {

TEST(ChooseFrame, NewestFrameDueByTheRefreshAndNewerThanTheShownOne) {
  struct Case {
    const char* what;
    pc::EmuTime times[4];
    pc::EmuTime shown;
    pc::EmuTime refresh;
    int expected;
  };
  const Case cases[] = {
      {"nothing offered yet", {kNoFrame, kNoFrame, kNoFrame, kNoFrame}, kNoFrame, 10, -1},
      {"the first frame", {5, kNoFrame, kNoFrame, kNoFrame}, kNoFrame, 10, 0},
      {"a frame due exactly at the refresh", {10, kNoFrame, kNoFrame, kNoFrame}, kNoFrame, 10, 0},
      {"a frame offered early waits", {11, kNoFrame, kNoFrame, kNoFrame}, kNoFrame, 10, -1},
      {"newest of several due, out of slot order", {30, 10, 40, 20}, 10, 35, 0},
      {"one ahead is left for the next refresh", {30, 10, 40, 20}, 10, 39, 0},
      {"the shown frame is not taken again", {30, 10, 40, 20}, 40, 50, -1},
      {"a host that fell behind takes the newest", {30, 10, 40, 20}, 10, 1'000, 2},
      {"never back to an older frame", {30, 10, 5, 20}, 30, 35, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseFrame(c.times, 4, c.shown, c.refresh), c.expected) << c.what;
  }
}

// The ring and the choice together, as the two threads use them: the
// emulation offers each retrace's frame when it reaches it, up to one retrace
// ahead of the wall clock; the window takes at each refresh. Each refresh must
// show the frame of the latest retrace before it, whatever the refresh rate.
TEST(Presenter, EachRefreshShowsTheLatestRetraceBeforeIt) {
  for (int refresh_hz : {50, 60, 75, 144, 240}) {
    PresenterReset();
    auto shown = std::make_unique<FrameCopy>();
    const pc::EmuTime refresh_ps = pc::kPsPerSecond / refresh_hz;
    int64_t offered = 0;  // retraces offered so far
    for (pc::EmuTime refresh = refresh_ps / 3; refresh < 2 * pc::kPsPerSecond;
         refresh += refresh_ps) {
      // The emulation runs ahead until the retrace after the wall clock.
      while (pc::RetraceStart(offered) <= refresh + (pc::RetraceStart(1) - pc::RetraceStart(0))) {
        static uint8_t display[pc::kDisplayBytes], text[pc::kTextBytes], dac[pc::kDacBytes];
        std::memcpy(display, &offered, sizeof offered);  // each frame's picture its own
        PresenterOffer(
            pc::FrameView{pc::RetraceStart(offered), pc::kModeGraphics13h, display, text, dac});
        ++offered;
      }
      PresenterTake(refresh, shown.get());
      int64_t due = 0;
      while (pc::RetraceStart(due + 1) <= refresh) ++due;
      if (pc::RetraceStart(0) > refresh) {
        EXPECT_EQ(shown->time, kNoFrame) << refresh_hz;
        continue;
      }
      ASSERT_EQ(shown->time, pc::RetraceStart(due)) << refresh_hz << " Hz at " << refresh;
      int64_t picture;
      std::memcpy(&picture, shown->display, sizeof picture);
      EXPECT_EQ(picture, due) << refresh_hz;
    }
  }
}

}  // namespace
}  // namespace host
