// SPDX-License-Identifier: GPL-2.0-or-later
// The window's calls, from the emulation's side: starting the display
// thread and waiting for its window, the keys it passes on, and stopping it.
#include "host/sdl/window.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "host/sdl/display_thread.h"
#include "host/sdl/window_link.h"
#include "host/sdl/window_open.h"

namespace host {
namespace {

constexpr std::chrono::milliseconds kStopWait{500};

struct WindowState {
  std::thread thread;
  WindowLink link;
};
WindowState g_window;

}  // namespace

void ReportState(WindowLink& link, ThreadState state, const std::string& error,
                 const WindowFigures* figures) {
  std::lock_guard<std::mutex> hold(link.state_lock);
  if (figures) link.figures = *figures;
  // A lost display stays lost.
  if (link.state == ThreadState::kLost) return;
  link.state = state;
  link.start_error = error;
  link.state_changed.notify_all();
}

bool WindowStart(std::string* error) {
  SetWindowHints();
  WindowLink& link = g_window.link;
  g_window.thread = std::thread(RunDisplayThread, std::ref(link));
  std::unique_lock<std::mutex> hold(link.state_lock);
  link.state_changed.wait(hold, [&] { return link.state != ThreadState::kPending; });
  if (link.state == ThreadState::kConnected || link.state == ThreadState::kRunning) return true;
  *error = link.start_error;
  const bool lost = link.state == ThreadState::kLost;
  hold.unlock();
  if (lost) {
    g_window.thread.detach();
  } else {
    g_window.thread.join();
  }
  return false;
}

bool WindowTakeScanByte(uint8_t* byte) {
  return ScreenTakeScanByte(g_window.link.keys, byte);
}

void WindowShowEnded() {
  ScreenShowEnded(g_window.link.keys);
}

bool WindowDismissed() {
  return ScreenDismissed(g_window.link.keys);
}

void WindowStop() {
  if (!g_window.thread.joinable()) return;
  WindowLink& link = g_window.link;
  link.quit.store(true);
  // A present can block while the window is hidden (some compositors hold
  // back the swap); the program's end must not wait on it.
  std::unique_lock<std::mutex> hold(link.state_lock);
  const bool ended = link.state_changed.wait_for(hold, kStopWait, [&] {
    return link.state == ThreadState::kEnded || link.state == ThreadState::kLost;
  });
  const bool lost = link.state == ThreadState::kLost;
  hold.unlock();
  if (lost || !ended) {
    g_window.thread.detach();
  } else {
    g_window.thread.join();
  }
}

WindowFigures WindowGetFigures() {
  WindowLink& link = g_window.link;
  std::lock_guard<std::mutex> hold(link.state_lock);
  WindowFigures f = link.figures;
  f.first_frame_wall_s = link.first_frame_wall_s.load();
  f.presents = link.presents.load();
  return f;
}

}  // namespace host
