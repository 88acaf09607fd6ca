// SPDX-License-Identifier: GPL-2.0-or-later
// The display thread. It presents the newest emulated frame due at each
// refresh (vsync where the display offers it, otherwise paced to the
// display's refresh rate by sleeping), and draws only when the picture has
// changed or the window needs it.
#include "host/sdl/display_thread.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "host/live/clock/live_clock.h"
#include "host/output/program_name.h"
#include "host/sdl/display.h"
#include "host/sdl/window_events.h"
#include "host/sdl/window_open.h"
#include "host/video/live_video.h"
#include "pc/machine.h"

namespace host {
namespace {

// Until the first frame is on screen the thread looks for it this often
// rather than once a refresh.
constexpr pc::EmuTime kFirstFramePoll_ps = pc::kPsPerSecond / 1000;

// For the display-lost handler, which Xlib calls without context.
std::atomic<WindowLink*> g_lost_link{nullptr};

// The display thread, from inside Xlib: the window cannot be shown any more,
// so the run ends as a break does, with every output finished.
void OnDisplayLost(const char* why) {
  WindowLink* link = g_lost_link.load();
  std::fprintf(stderr, "%s: the window is gone (%s)\n", ProgramName(), why);
  link->display_lost.store(true);
  ReportState(*link, ThreadState::kLost, why, nullptr);
  pc::RequestBreak();
}

void Draw(Display& d, WindowLink& link) {
  DrawWindowPicture(d.picture, d.window, *d.shown.frame, d.shown.cursor_visible);
  d.last_vblank = LiveWallNow();
  link.presents.fetch_add(1, std::memory_order_relaxed);
  if (d.shown.frame->time != kNoFrame && link.first_frame_wall_s.load() < 0)
    link.first_frame_wall_s.store(MonotonicSeconds());
  d.dirty = false;
}

// The title says what holds or records the show; the pause comes first.
const char* WindowTitle() {
  if (LiveClockPaused()) return kPausedWindowTitle;
  return LiveVideoRecording() ? kRecordingWindowTitle : kWindowTitle;
}

void DisplayLoop(Display& d, WindowLink& link) {
  const char* title = kWindowTitle;
  while (!link.quit.load() && !link.display_lost.load()) {
    const pc::EmuTime started = LiveWallNow();
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleWindowEvent(d, link.keys, e);
    if (const char* now = WindowTitle(); now != title) {
      title = now;
      SDL_SetWindowTitle(d.window, title);
    }
    // With vsync the coming refresh is seen one refresh after the last one
    // (never further off than a refresh: the clock's zero moves once).
    pc::EmuTime refresh_time = started;
    if (d.figures.vsync)
      refresh_time = std::clamp(d.last_vblank + d.refresh_ps, started, started + d.refresh_ps);
    if (ShownFrameRefresh(d.shown, refresh_time)) d.dirty = true;
    if (d.dirty) Draw(d, link);
    // Without a present to wait on, wait for the next refresh here.
    const bool first_shown = d.shown.frame->time != kNoFrame;
    LiveSleepUntil(std::min(started, LiveWallNow()) +
                   (first_shown ? d.refresh_ps : kFirstFramePoll_ps));
  }
}

void CloseDisplay(Display& d) {
  CloseWindowPicture(d.picture);
  CloseWindow(d.window);
}

}  // namespace

void RunDisplayThread(WindowLink& link) {
  g_lost_link.store(&link);
  Display d;
  std::string error;
  if (!OpenWindow(&d.window, &d.figures, OnDisplayLost, &error)) {
    if (link.display_lost.load()) return;
    CloseWindow(d.window);
    SDL_Quit();  // nothing else of SDL has started yet
    ReportState(link, ThreadState::kFailed, error, &d.figures);
    return;
  }
  ReportState(link, ThreadState::kConnected, {}, &d.figures);
  if (!OpenWindowPicture(d.picture, d.window, &d.figures, &error)) {
    // The run has begun by now: it ends as a break, with its outputs whole.
    if (link.display_lost.load()) return;
    std::fprintf(stderr, "%s: the window cannot show the picture (%s)\n", ProgramName(),
                 error.c_str());
    pc::RequestBreak();
    CloseDisplay(d);
    ReportState(link, ThreadState::kEnded, {}, &d.figures);
    return;
  }
  d.figures.refresh_hz = WindowRefreshHz(d.window, kAssumedRefreshHz);
  d.refresh_ps = pc::kPsPerSecond / d.figures.refresh_hz;
  Draw(d, link);
  d.figures.window_shown_s = MonotonicSeconds();
  ReportState(link, ThreadState::kRunning, {}, &d.figures);
  DisplayLoop(d, link);
  // What is left of a lost display is not touched again.
  if (link.display_lost.load()) return;
  CloseDisplay(d);
  ReportState(link, ThreadState::kEnded, {}, &d.figures);
}

}  // namespace host
