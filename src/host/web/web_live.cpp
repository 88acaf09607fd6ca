// SPDX-License-Identifier: GPL-2.0-or-later
// The live session's screen in a page.
#include "host/web/web_live.h"

#include "host/live/clock/live_clock.h"
#include "host/run/live_session.h"
#include "host/web/page_calls.h"
#include "host/web/web_pacing.h"
#include "host/web/web_screen.h"
#include "host/web/web_sound.h"
#include "pc/clock.h"
#include "pc/keyboard.h"

namespace host {
namespace {

// The lens scene reads the keyboard every frame: it is taken as over when
// the program has not looked for this many retraces.
constexpr int64_t kLensQuietRetraces = 35;

struct WebLiveState {
  bool lens_told = false;
  int64_t retraces_unread = kLensQuietRetraces;
  // The clock's pace in the lens scene, where the show runs steadily.
  LiveClockStats lens_start;
  LiveClockStats lens_last;
  int64_t lens_samples = 0;
};
WebLiveState g_live;

// The page hears when the lens scene (the one scene that reads the keys)
// has begun: its tests press Esc only then.
PAGE_CALL(page_lens_scene) void page_lens_scene();

// Called once a retrace, just after the clock's hold.
bool TakeScanByte(uint8_t* byte) {
  WebPacingAfterRetrace(pc::Now());
  const int64_t samples = pc::KeyboardSamples();
  g_live.retraces_unread = samples != g_live.lens_samples ? 0 : g_live.retraces_unread + 1;
  WebScreenSetLensScene(g_live.retraces_unread < kLensQuietRetraces);
  if (samples != g_live.lens_samples) {
    g_live.lens_samples = samples;
    g_live.lens_last = LiveClockFigures();
    if (!g_live.lens_told) {
      g_live.lens_told = true;
      g_live.lens_start = g_live.lens_last;
      page_lens_scene();
    }
  }
  return WebScreenTakeScanByte(byte);
}

void CloseSoundThenScreen() {
  WebSoundClose();
  WebScreenClose();
}

void WriteWebFigures(std::FILE* f, double started_s) {
  const double span_s =
      g_live.lens_last.last_retrace_wall_s - g_live.lens_start.last_retrace_wall_s;
  const auto retraces = static_cast<double>(g_live.lens_last.retraces - g_live.lens_start.retraces);
  std::fprintf(f, "lens_retraces_per_second\t%.4f\n", span_s > 0 ? retraces / span_s : 0.0);
  WebScreenWriteFigures(f, started_s);
  WebSoundWriteFigures(f);
}

// The page's sound keeps to the emulated clock by its own fill level.
constexpr LiveScreen kWebScreen = {
    TakeScanByte, WebScreenShowEnded,   WebScreenDismissed, WebSoundOpen, WebSoundStart,
    nullptr,      CloseSoundThenScreen, WriteWebFigures,
};

}  // namespace

void RunWebLive(const Options& options) {
  WebScreenOpen();
  WebScreenWaitForStart(/*now=*/false);
  WebPacingStart();
  RunLiveSession(options, kWebScreen, MonotonicSeconds());
}

}  // namespace host
