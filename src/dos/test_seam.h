// SPDX-License-Identifier: GPL-2.0-or-later
// The test build's seam (test_seam.cpp): Esc pressed from inside, as the
// keyboard port reads.
#pragma once

#include <cstdint>

namespace dos {

// The n-th read of port 60h (n >= 1) and every later one read Esc going
// down; 0 disarms. Only VITTEST.EXE arms it.
void PressEscAtSample(uint32_t n);

// What the main flow's sample of port 60h reads, given what the port read:
// Esc from the armed sample on, else the value itself.
uint8_t SeamKeyboardSample(uint8_t value);

// Timer ticks since the start: at the first and at the last lens frame
// (the first and the Esc sample of port 60h), now, and when the music's
// handler went onto the tick (its tick n is the start's tick music + n).
struct TickFigures {
  uint32_t first_lens_frame;
  uint32_t last_lens_frame;
  uint32_t now;
  uint32_t music;
};
TickFigures Ticks();

}  // namespace dos
