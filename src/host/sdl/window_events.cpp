// SPDX-License-Identifier: GPL-2.0-or-later
// The window's events and its own actions.
#include "host/sdl/window_events.h"

#include <cstdio>

#include "host/live/clock/live_clock.h"
#include "host/live/screen/live_screenshot.h"
#include "host/output/program_name.h"
#include "host/video/live_video.h"
#include "pc/machine.h"

namespace host {
namespace {

void Carry(Display& d, KeyAction action) {
  switch (action) {
    case KeyAction::kToggleFullscreen:
      d.fullscreen = !d.fullscreen;
      SDL_SetWindowFullscreen(d.window, d.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
      d.dirty = true;
      break;
    case KeyAction::kScreenshot:
      if (const ScreenshotOutcome shot = SaveScreenshot(*d.shown.frame, d.shown.cursor_visible);
          !shot.written)
        std::fprintf(stderr, "%s: Ctrl+F5: %s\n", ProgramName(), shot.failure.c_str());
      break;
    case KeyAction::kVideoCapture:
      LiveVideoToggle();
      break;
    case KeyAction::kBreak:
      pc::RequestBreak();
      break;
    default:  // the screen's keys have done the rest
      break;
  }
}

}  // namespace

HostKey HostKeyOf(const SDL_KeyboardEvent& key) {
  HostKey host_key;
  host_key.hid_usage = key.keysym.scancode;
  host_key.released = key.type == SDL_KEYUP;
  host_key.repeat = key.repeat != 0;
  host_key.ctrl = key.keysym.mod & KMOD_CTRL;
  host_key.alt = key.keysym.mod & KMOD_ALT;
  return host_key;
}

void HandleWindowEvent(Display& d, ScreenKeys& keys, const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      Carry(d, ScreenClose(keys));
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) Carry(d, ScreenClose(keys));
      WindowPictureLost(d.picture, e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED);
      d.dirty = true;  // exposed, resized, restored: draw again
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      Carry(d, ScreenKey(keys, HostKeyOf(e.key)));
      break;
    case SDL_MOUSEBUTTONDOWN:  // a click goes on after a pause, as a key does
      LiveClockGoOn();
      break;
    default:
      break;
  }
}

}  // namespace host
