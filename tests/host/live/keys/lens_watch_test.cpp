// SPDX-License-Identifier: GPL-2.0-or-later
// The lens scene from the keyboard's count of samples, retrace by retrace:
// a lens retrace, the scene's end after the quiet retraces, its one
// beginning.
#include "host/live/keys/lens_watch.h"

#include <gtest/gtest.h>

namespace host {
namespace {

struct Step {
  const char* what;
  int64_t samples;   // the count at each of these retraces
  int64_t retraces;  // 1 where the count changes
  bool keys_read, in_scene, begins;
};

// One run, in order.
constexpr Step kRun[] = {
    {"before the scene: nothing read", 0, 20, false, false, false},
    {"the first sample begins the scene", 1, 1, true, true, true},
    {"several samples in a retrace are one lens retrace", 4, 1, true, true, false},
    {"a retrace unread is still the scene", 4, 1, false, true, false},
    {"and so up to the quiet retraces", 4, kLensQuietRetraces - 2, false, true, false},
    {"the last of them ends it", 4, 1, false, false, false},
    {"it stays over while nothing is read", 4, 100, false, false, false},
    {"read again: the scene, but no second beginning", 5, 1, true, true, false},
    {"a count that went back is a change too", 2, 1, true, true, false},
};

TEST(LensWatchTest, NewsRetraceByRetrace) {
  LensWatch watch;
  int64_t retrace = 0;
  for (const Step& step : kRun) {
    for (int64_t i = 0; i < step.retraces; ++i, ++retrace) {
      const LensNews news = WatchLens(watch, step.samples);
      SCOPED_TRACE(testing::Message() << step.what << ", retrace " << retrace);
      EXPECT_EQ(news.keys_read, step.keys_read);
      EXPECT_EQ(news.in_scene, step.in_scene);
      EXPECT_EQ(news.begins, step.begins);
    }
  }
}

}  // namespace
}  // namespace host
