// The page's wait for the wall clock, and the hidden tab's pause.
#include "host/web/web_pacing.h"

#include <emscripten.h>

#include "host/live/live_clock.h"
#include "host/web/web_sound.h"

namespace host {
namespace {

constexpr int kHiddenPollMs = 100;
// Below this the browser's timers cannot wait any shorter; the emulation
// runs on (the next retrace's wait makes up for it).
constexpr pc::EmuTime kShortestWait_ps = pc::kPsPerSecond / 2000;
constexpr pc::EmuTime kPsPerMs = pc::kPsPerSecond / 1000;

// clang-format off
EM_JS(bool, page_hidden, (), { return document.hidden; });
// clang-format on

// Emulated time stands still while the tab is hidden; the music stops where
// it is and goes on, with what it holds, at the next sound handed over.
void HoldWhileHidden(pc::EmuTime wall) {
  WebSoundHold();
  while (page_hidden()) emscripten_sleep(kHiddenPollMs);
  LiveClockResync(wall);
}

void WaitInPage(pc::EmuTime wall) {
  if (page_hidden()) return HoldWhileHidden(wall);
  WebSoundRenderUntil(wall);
  for (;;) {
    if (page_hidden()) return HoldWhileHidden(wall);
    const pc::EmuTime left = wall - LiveWallNow();
    if (left < kShortestWait_ps) return;
    emscripten_sleep(static_cast<unsigned>(left / kPsPerMs));
  }
}

}  // namespace

void WebPacingStart() {
  SetLiveWaiter(WaitInPage);
}

void WebPacingAfterRetrace(pc::EmuTime emulated_now) {
  if (LiveWallNow() - emulated_now > kWebLargestLag_ps) LiveClockResync(emulated_now);
}

void WebYield(int ms) {
  emscripten_sleep(static_cast<unsigned>(ms));
}

}  // namespace host
