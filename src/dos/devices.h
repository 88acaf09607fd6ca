// SPDX-License-Identifier: GPL-2.0-or-later
// What the real PC's parts say to one another (the machine's contract is
// what they offer the program: pc/contract/*.h).
#pragma once

#include <cstdint>

namespace dos {

// The AdLib card: the time the OPL2 needs after a write to its index or
// data port (the port bus waits it out), and every channel silent (every
// way out).
void AdlibSettle(uint16_t port);
void SilenceCard();

// The timer tick: the handler taken off (every way out), and the tick at
// which a handler last went onto it.
void StopTimerHandler();
uint32_t MusicStartTick();

// The video mode the program set last (03h at the start).
uint8_t CurrentVideoMode();

}  // namespace dos
