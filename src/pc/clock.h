// SPDX-License-Identifier: GPL-2.0-or-later
// The emulated PC's one clock. Every device's timing (the VGA retrace, the PIT
// timer tick, the OPL2's sample rate) is a function of it, so a headless run is
// the same every time. Its timer interrupt (SetTimerHandler, of the machine's
// contract: pc/contract/timer.h) runs at each tick on this clock, and is
// part of the machine's state: ResetMachine removes it.
#pragma once

#include <cstdint>

#include "pc/contract/timer.h"
#include "pc/emulated_side.h"

namespace pc {

// VGA timing of mode 13h (and, for one frame rate in both modes, 03h):
// 25.175 MHz dot clock, 800 dots a line, 449 lines a frame = 70.086 Hz.
// The vertical retrace covers lines 412 and 413.
inline constexpr int64_t kVgaDotClockHz = 25'175'000;
inline constexpr int64_t kVgaDotsPerLine = 800;
inline constexpr int64_t kVgaLinesPerFrame = 449;
inline constexpr int64_t kVgaRetraceStartLine = 412;
inline constexpr int64_t kVgaRetraceEndLine = 414;

// Emulated time (pc::EmuTime) in picoseconds since the program started.
EmuTime Now();

// Advances the clock by the cost of some work, running every device event
// (retrace, timer tick, keyboard) that falls due on the way.
void Spend(EmuTime cost_ps);

// When the next device event falls due (devices that split long work).
EmuTime NextEventTime();

// Waits until t (no-op if t is not ahead), running every event due by then.
// Unlike Spend, the interrupts' time is not added: the clock ends exactly at
// t, unless a timer handler that began at or before t runs past it, when it
// ends where that handler ends.
void AdvanceTo(EmuTime t);

// Retrace geometry of frame n (n counts from 0 at the program's start).
EmuTime RetraceStart(int64_t frame);
EmuTime RetraceEnd(int64_t frame);
bool InRetrace(EmuTime t);
// The first retrace end (start) strictly after t.
EmuTime NextRetraceEnd(EmuTime t);
EmuTime NextRetraceStart(EmuTime t);

// The n-th timer tick (n >= 1) after the program's start.
EmuTime TimerTickTime(int64_t n);

// Timer ticks that have fallen due since the program started.
int64_t TimerTicksSinceStart();

}  // namespace pc
