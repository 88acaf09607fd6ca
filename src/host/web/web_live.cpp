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

namespace host {
namespace {

struct WebLiveState {
  // The clock's pace in the lens scene, where the show runs steadily.
  LiveClockStats lens_start;
  LiveClockStats lens_last;
};
WebLiveState g_live;

// The page hears when the lens scene (the one scene that reads the keys)
// has begun: its tests press Esc only then.
PAGE_CALL(page_lens_scene) void page_lens_scene();

// The screen's after_retrace: a tap kept as Esc for the lens scene, the
// scene's pace noted, and the page told when the scene has begun.
void AfterRetrace(pc::EmuTime /*emulated_now*/, const LensNews& lens) {
  WebScreenSetLensScene(lens.in_scene);
  if (!lens.keys_read) return;
  g_live.lens_last = LiveClockFigures();
  if (lens.begins) {
    g_live.lens_start = g_live.lens_last;
    page_lens_scene();
  }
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
    AfterRetrace,
    WebScreenTakeScanByte,
    WebScreenShowEnded,
    WebScreenDismissed,
    WebSoundOpen,
    WebSoundStart,
    nullptr,
    CloseSoundThenScreen,
    WriteWebFigures,
};

}  // namespace

void RunWebLive(const Options& options) {
  WebScreenOpen();
  WebScreenWaitForStart(/*now=*/false);
  WebPacingStart();
  RunLiveSession(options, kWebScreen, MonotonicSeconds());
}

}  // namespace host
