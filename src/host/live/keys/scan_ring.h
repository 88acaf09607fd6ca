// SPDX-License-Identifier: GPL-2.0-or-later
// The keyboard's bytes on their way from a live screen to the emulated PC:
// one writer (the screen, on its thread) and one reader (the emulation, at
// each retrace), with no lock between them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/sound/spsc_ring.h"

namespace host {

inline constexpr size_t kScanRingBytes = 256;

using ScanRing = SpscRing<uint8_t, kScanRingBytes>;

// The writer: false, and the byte dropped, when the reader has fallen a
// whole ring behind (as a keyboard whose buffer is full drops keys).
inline bool ScanRingPush(ScanRing& ring, uint8_t byte) {
  return SpscPush(ring, byte);
}
// The reader: the oldest byte not yet taken; false when there is none.
inline bool ScanRingTake(ScanRing& ring, uint8_t* byte) {
  return SpscTake(ring, byte);
}

}  // namespace host
