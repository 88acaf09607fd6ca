// SPDX-License-Identifier: GPL-2.0-or-later
// What the display thread and the rest of the program share: the thread's
// state as the start and the stop wait for it, the screen's keys on their
// way to the emulation, and the window's figures.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

#include "host/live/keys/screen_keys.h"
#include "host/sdl/window.h"

namespace host {

// kConnected: the window exists; the emulation may start while the thread
// sets up how it draws (kRunning). kLost: the display went away under the
// thread, which may be held inside Xlib for good (x11_display.h); nobody
// waits for it any more.
enum class ThreadState { kPending, kConnected, kRunning, kFailed, kEnded, kLost };

struct WindowLink {
  std::mutex state_lock;
  std::condition_variable state_changed;
  ThreadState state = ThreadState::kPending;
  std::string start_error;
  std::atomic<bool> quit{false};
  std::atomic<bool> display_lost{false};
  ScreenKeys keys;
  // Figures: the display thread keeps its own and hands them over with its
  // state; these two change afterwards (read at any time, even of a thread
  // that never ends).
  WindowFigures figures;
  std::atomic<double> first_frame_wall_s{-1};
  std::atomic<int64_t> presents{0};
};

// The display thread: its new state (a lost display stays lost), with the
// figures so far when `figures` is given.
void ReportState(WindowLink& link, ThreadState state, const std::string& error,
                 const WindowFigures* figures);

}  // namespace host
