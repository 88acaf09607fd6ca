// SPDX-License-Identifier: GPL-2.0-or-later
// The X11 display under SDL's window: its extensions, and Xlib's error
// handlers, process-wide, as one display-lost report.
#include "host/sdl/x11_display.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <initializer_list>

namespace host {
namespace {

struct DisplayLossState {
  std::atomic<DisplayLostHandler> handler{nullptr};
  std::atomic<bool> reported{false};
};
DisplayLossState g_loss;

void Report(const char* why) {
  if (g_loss.reported.exchange(true)) return;
  if (DisplayLostHandler handler = g_loss.handler.load()) handler(why);
}

// A request the server refused: in a window that worked, the window itself
// has gone (BadWindow, BadDrawable).
int OnFailedRequest(Display* display, XErrorEvent* error) {
  if (g_loss.reported.load()) return 0;
  char why[96] = "the display refused a request: ";
  const size_t prefix = std::strlen(why);
  XGetErrorText(display, error->error_code, why + prefix, static_cast<int>(sizeof why - prefix));
  Report(why);
  return 0;
}

// Xlib calls exit() when this returns, so it never does.
int OnBrokenConnection(Display*) {
  Report("the connection to the display was lost");
  for (;;) pause();
}

}  // namespace

bool DisplayMayHaveGpu(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  Display* display = info.info.x11.display;
  int opcode = 0, event = 0, error = 0;
  for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
    if (XQueryExtension(display, extension, &opcode, &event, &error)) return true;
  }
  return false;
}

bool OpenGlDrawnByCpu(SDL_Window* window) {
  constexpr int kRendererAccelerated = 0x8186;  // GLX_RENDERER_ACCELERATED_MESA
  using QueryExtensions = const char* (*)(Display*, int);
  using QueryRenderer = Bool (*)(int, unsigned*);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GL_GetCurrentContext() || !SDL_GetWindowWMInfo(window, &info) ||
      info.subsystem != SDL_SYSWM_X11)
    return false;
  Display* display = info.info.x11.display;
  // GLX hands out an entry point for any name: only one the extension list
  // names may be called.
  const auto extensions =
      reinterpret_cast<QueryExtensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
  const char* list = extensions ? extensions(display, DefaultScreen(display)) : nullptr;
  if (!list || !std::strstr(list, "GLX_MESA_query_renderer")) return false;
  const auto query =
      reinterpret_cast<QueryRenderer>(SDL_GL_GetProcAddress("glXQueryCurrentRendererIntegerMESA"));
  unsigned accelerated = 1;
  return query && query(kRendererAccelerated, &accelerated) && accelerated == 0;
}

void WatchForDisplayLoss(DisplayLostHandler handler) {
  g_loss.handler.store(handler);
  XSetErrorHandler(OnFailedRequest);
  XSetIOErrorHandler(OnBrokenConnection);
}

}  // namespace host
