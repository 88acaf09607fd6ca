// SPDX-License-Identifier: GPL-2.0-or-later
// The emulated clock held to the wall clock in a live run. Emulated time 0 is
// the moment LiveClockStart is called; at each retrace the emulation waits
// until the wall clock has come as far, and when the host has fallen behind
// it runs on without waiting until it has caught up.
#pragma once

#include <cstdint>

#include "pc/clock.h"

namespace host {

struct LiveClockStats {
  int64_t retraces = 0;
  double first_retrace_wall_s = 0;  // wall time of the first and last retrace held
  double last_retrace_wall_s = 0;
  pc::EmuTime largest_lag_ps = 0;   // how far the emulation was behind the wall clock
  pc::EmuTime largest_lead_ps = 0;  // how far it had run ahead before waiting
};

// Sets the wall clock's zero; called once, just before the emulation starts.
void LiveClockStart();
// True once LiveClockStart has been called (any thread).
bool LiveClockStarted();
// The wall clock since LiveClockStart, as emulated time.
pc::EmuTime LiveWallNow();
// Sleeps until the wall clock reaches `wall` (emulated time).
void LiveSleepUntil(pc::EmuTime wall);
// A host whose thread must not block (a browser page) waits its own way:
// LiveSleepUntil calls `waiter` instead of sleeping. nullptr: the clock sleeps.
using LiveWaiter = void (*)(pc::EmuTime wall);
void SetLiveWaiter(LiveWaiter waiter);
// Moves the wall clock's zero so that it reads `wall` now: after the host was
// held up (a hidden browser tab) the run goes on from where it stood instead
// of catching up.
void LiveClockResync(pc::EmuTime wall);
// How far the emulation may fall behind the wall clock before the clock
// resynchronises instead of racing to catch up: a run held up for longer
// (stopped with Ctrl+Z, a hidden tab, a debugger) goes on from where it
// stood, its music with it.
inline constexpr pc::EmuTime kLiveLargestLag_ps = pc::kPsPerSecond / 4;
// The pacer (pc::SetPacer): blocks until the wall clock reaches emulated_now,
// and while the clock is paused; resynchronises beyond kLiveLargestLag_ps.
void LiveClockHold(pc::EmuTime emulated_now);
// The pause, as an emulator's (any thread): the emulation holds at its next
// retrace, and the live sound plays silence; going on moves the wall
// clock's zero by as long as it was held, so picture and music go on
// exactly where they stood. A break ends the pause's wait (pc::CheckBreak).
void LiveClockPause();
void LiveClockGoOn();
bool LiveClockPaused();
// How long a live run waits for its sound device to start before it goes on
// silent. An idle sound server takes up to 2 s.
inline constexpr double kSoundStartLimitSeconds = 3.0;
// Before LiveClockStart: waits until ready() is true, looking every
// millisecond, for at most limit_s seconds; a break ends the program
// meanwhile (pc::CheckBreak). False when the limit came first.
bool LiveClockAwait(bool (*ready)(), double limit_s);
// The host's monotonic clock in seconds (start-up figures).
double MonotonicSeconds();
// Figures so far (read from the emulation thread, or after it has ended).
LiveClockStats LiveClockFigures();

}  // namespace host
