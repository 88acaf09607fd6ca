// SPDX-License-Identifier: GPL-2.0-or-later
// The page's wait for the wall clock, and the hold of a hidden tab or a
// pause.
#include "host/web/web_pacing.h"

#include "host/live/clock/live_clock.h"
#include "host/web/page_calls.h"
#include "host/web/web_sound.h"

namespace host {
namespace {

// The tab's showing again, or the pause's end, ends a wait at once
// (page_wait): this is a net.
constexpr int kHiddenPollMs = 1000;
// Nearer than this the retrace is taken as come: the emulation runs on
// rather than wait a whole refresh of the display for it.
constexpr pc::EmuTime kShortestWait_ps = pc::kPsPerSecond / 2000;
constexpr pc::EmuTime kPsPerMs = pc::kPsPerSecond / 1000;

PAGE_CALL(page_hidden) bool page_hidden();
// Yields to the browser for `ms` milliseconds, or less when the page has
// news for the program first (an input event, the tab showing or hiding, the
// sound output loaded): the program's stack is put aside (Asyncify) and
// taken up again by the page.
PAGE_CALL(page_wait) void page_wait(int ms);
// Yields to the browser until the animation frame before which `ms`
// milliseconds will have passed (returning at once when that is the frame at
// hand), or until the tab hides. The emulation runs at most a frame of the
// display ahead of the wall clock, and wakes once a frame, just before the
// page draws.
PAGE_CALL(page_wait_frame) void page_wait_frame(double ms);

bool Held() {
  return page_hidden() || LiveClockPaused();
}

// Emulated time stands still while the tab is hidden or the show paused;
// the music stops where it is and goes on, with what it holds, at the next
// sound handed over.
void Hold(pc::EmuTime wall) {
  WebSoundHold();
  while (Held()) page_wait(kHiddenPollMs);
  LiveClockResync(wall);
}

void WaitInPage(pc::EmuTime wall) {
  if (Held()) return Hold(wall);
  WebSoundRenderUntil(wall);
  const pc::EmuTime left = wall - LiveWallNow();
  if (left >= kShortestWait_ps) page_wait_frame(static_cast<double>(left) / kPsPerMs);
  if (Held()) Hold(wall);
}

// Where a wait puts the program's call stack aside: the page's script
// writes Asyncify's two pointers at its start, the stack follows.
constexpr size_t kWaitStackBytes = 65536;  // page/intro.js's kWaitStackBytes
struct WaitStack {
  uint32_t start, end;
  uint8_t bytes[kWaitStackBytes];
};
WaitStack g_wait_stack;

}  // namespace

void WebPacingStart() {
  SetLiveWaiter(WaitInPage);
}

void WebYield(int ms) {
  page_wait(ms);
}

}  // namespace host

PAGE_EXPORT(web_wait_stack) void* web_wait_stack() {
  return &host::g_wait_stack;
}
