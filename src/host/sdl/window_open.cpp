// SPDX-License-Identifier: GPL-2.0-or-later
// Opening SDL's video and the window.
#include "host/sdl/window_open.h"

#include <cstdlib>

#include "host/live/clock/live_clock.h"
#include "host/sdl/window.h"
#include "host/sdl/x11_display.h"

namespace host {

void SetWindowHints() {
  // The program's own break handlers stay; SDL would turn SIGINT into a quit event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");
  // The window's own pixels are written by the thread, not by a renderer.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Only the kind of server the environment names is tried (a Wayland
  // library asked for a server that is not there complains on stderr); the
  // user's own choice of SDL driver stands.
  const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
  if (!SDL_getenv("SDL_VIDEODRIVER") && !(wayland && *wayland))
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  // Keys are taken by scan code, never as text: Xlib need not read the
  // locale's table of compose sequences (some 6,000 lines, a third of the
  // window's start).
  setenv("XCOMPOSEFILE", "/dev/null", /*overwrite=*/0);
}

bool OpenWindow(SDL_Window** window, WindowFigures* figures, void (*on_display_lost)(const char*),
                std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    *error = SDL_GetError();
    return false;
  }
  figures->video_started_s = MonotonicSeconds();
  const bool driver_chosen = SDL_getenv("SDL_VIDEODRIVER") != nullptr;
  // Without a server SDL falls back to drawing nowhere; that is no window.
  const std::string driver = SDL_GetCurrentVideoDriver();
  if ((driver == "offscreen" || driver == "dummy") && !driver_chosen) {
    *error = "cannot reach the display server";
    return false;
  }
  if (driver == "x11") WatchForDisplayLoss(on_display_lost);
  *window = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kWindowWidthPixels, kWindowHeightPixels, SDL_WINDOW_RESIZABLE);
  if (!*window) {
    *error = SDL_GetError();
    return false;
  }
  figures->window_created_s = MonotonicSeconds();
  return true;
}

int WindowRefreshHz(SDL_Window* window, int assumed_hz) {
  SDL_DisplayMode mode;
  if (SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0)
    return mode.refresh_rate;
  return assumed_hz;
}

void CloseWindow(SDL_Window* window) {
  if (window) SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace host
