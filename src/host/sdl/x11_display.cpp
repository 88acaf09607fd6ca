// Xlib's error handlers, process-wide, as one display-lost report.
#include "host/sdl/display_loss.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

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

void WatchForDisplayLoss(DisplayLostHandler handler) {
  g_loss.handler.store(handler);
  XSetErrorHandler(OnFailedRequest);
  XSetIOErrorHandler(OnBrokenConnection);
}

}  // namespace host
