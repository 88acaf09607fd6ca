// SPDX-License-Identifier: GPL-2.0-or-later
// The keyboard's bytes on their way from a live screen to the emulated PC:
// one writer (the screen, on its thread) and one reader (the emulation, at
// each retrace), with no lock between them.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace host {

inline constexpr size_t kScanRingBytes = 256;

struct ScanRing {
  uint8_t bytes[kScanRingBytes] = {};
  std::atomic<uint64_t> written{0};
  std::atomic<uint64_t> read{0};
};

// The writer: false, and the byte dropped, when the reader has fallen a
// whole ring behind (as a keyboard whose buffer is full drops keys).
bool ScanRingPush(ScanRing& ring, uint8_t byte);
// The reader: the oldest byte not yet taken; false when there is none.
bool ScanRingTake(ScanRing& ring, uint8_t* byte);

}  // namespace host
