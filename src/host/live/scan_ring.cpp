// SPDX-License-Identifier: GPL-2.0-or-later
// A single-writer, single-reader ring: each side owns its own count and
// only reads the other's.
#include "host/live/scan_ring.h"

namespace host {

bool ScanRingPush(ScanRing& ring, uint8_t byte) {
  const uint64_t written = ring.written.load(std::memory_order_relaxed);
  if (written - ring.read.load(std::memory_order_acquire) >= kScanRingBytes) return false;
  ring.bytes[written % kScanRingBytes] = byte;
  ring.written.store(written + 1, std::memory_order_release);
  return true;
}

bool ScanRingTake(ScanRing& ring, uint8_t* byte) {
  const uint64_t read = ring.read.load(std::memory_order_relaxed);
  if (read == ring.written.load(std::memory_order_acquire)) return false;
  *byte = ring.bytes[read % kScanRingBytes];
  ring.read.store(read + 1, std::memory_order_release);
  return true;
}

}  // namespace host
