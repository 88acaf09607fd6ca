// SPDX-License-Identifier: GPL-2.0-or-later
// The live window (SDL): the emulated VGA's picture at 4:3, the host's keys
// turned into PC scan codes, and the window's own keys (Alt+Enter, Ctrl+F5).
// All of SDL's video runs on one display thread of its own; the emulation
// reaches it only through the calls below.
#pragma once

#include <cstdint>
#include <string>

namespace host {

inline constexpr char kWindowTitle[] = "Vitreous";
inline constexpr char kRecordingWindowTitle[] = "Vitreous (recording)";
inline constexpr char kPausedWindowTitle[] = "Vitreous (paused)";
inline constexpr int kWindowWidthPixels = 960;  // mode 13h at 3x, 4:3
inline constexpr int kWindowHeightPixels = 720;

// Wall clock times (MonotonicSeconds) of the window's start-up, then of the
// first emulated frame on screen.
struct WindowFigures {
  double video_started_s = -1;  // SDL's video and the display connection
  double window_created_s = -1;
  double renderer_ready_s = -1;  // renderer or window surface, with its textures
  double window_shown_s = -1;    // the first (black) picture presented
  double first_frame_wall_s = -1;
  int64_t presents = 0;
  int refresh_hz = 0;
  bool vsync = false;
  std::string renderer;
};

// Starts the display thread and waits until the window shows (black).
// False, with the reason in *error, when there is no display to open it on.
bool WindowStart(std::string* error);

// The emulation thread, at each retrace: the next byte the keyboard sends,
// false when no key has moved. One byte a retrace keeps a quick tap of a key
// visible to a program that samples port 60h once per frame.
bool WindowTakeScanByte(uint8_t* byte);

// From now on a key or closing the window dismisses the end screen instead
// of being a break request.
void WindowShowEnded();
bool WindowDismissed();

// Closes the window and ends the display thread (any thread but the display
// thread; idempotent).
void WindowStop();
WindowFigures WindowGetFigures();

}  // namespace host
