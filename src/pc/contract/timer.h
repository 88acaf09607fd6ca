// SPDX-License-Identifier: GPL-2.0-or-later
// The machine's contract: the timer interrupt, and the unit of time spans.
#pragma once

#include <cstdint>

namespace pc {

// A span of time in picoseconds (on the emulated PC, also its clock's
// reading: pc/clock.h).
using EmuTime = int64_t;
inline constexpr EmuTime kPsPerSecond = 1'000'000'000'000;

// The PC timer: channel 0 left at the BIOS divisor, 18.2065 ticks a second.
inline constexpr int64_t kPitClockHz = 1'193'182;
inline constexpr int64_t kPitDivisor = 65'536;

// Installs the timer interrupt handler (nullptr removes it). It runs once at
// each timer tick from the next on, between two pieces of the main flow's
// work, never inside another call of itself; it may write ports (the music).
// The end of the program removes it.
void SetTimerHandler(void (*handler)());

}  // namespace pc
