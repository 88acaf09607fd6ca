// The test build's seam: Esc pressed from inside, as the keyboard port reads.
#pragma once

#include <cstdint>

namespace dos {

// The n-th read of port 60h (n >= 1) and every later one read Esc going
// down; 0 disarms. Only VITTEST.EXE arms it.
void PressEscAtSample(uint32_t n);

}  // namespace dos
