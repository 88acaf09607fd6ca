// SPDX-License-Identifier: GPL-2.0-or-later
// A ring between two threads with no lock: one writer and one reader, each
// owning its own count and only reading the other's. The writer publishes a
// slot with a release store of its count, the reader frees one with a
// release store of its own; each loads the other's count with acquire, so a
// slot is never read before it is written nor written before it is read.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace host {

template <typename T, size_t kSlots>
struct SpscRing {
  static_assert(kSlots > 0 && (kSlots & (kSlots - 1)) == 0, "a power of two");
  T slots[kSlots] = {};
  std::atomic<uint64_t> written{0};  // owned by the writer
  std::atomic<uint64_t> read{0};     // owned by the reader
};

// The writer: false, and `item` left out, when the reader is a whole ring
// behind.
template <typename T, size_t kSlots>
bool SpscPush(SpscRing<T, kSlots>& ring, const T& item) {
  const uint64_t written = ring.written.load(std::memory_order_relaxed);
  if (written - ring.read.load(std::memory_order_acquire) >= kSlots) return false;
  ring.slots[written & (kSlots - 1)] = item;
  ring.written.store(written + 1, std::memory_order_release);
  return true;
}

// The reader: the oldest item without taking it; false when there is none.
template <typename T, size_t kSlots>
bool SpscPeek(const SpscRing<T, kSlots>& ring, T* item) {
  const uint64_t read = ring.read.load(std::memory_order_relaxed);
  if (read == ring.written.load(std::memory_order_acquire)) return false;
  *item = ring.slots[read & (kSlots - 1)];
  return true;
}

// The reader: lets go of the oldest item, which SpscPeek has just seen.
template <typename T, size_t kSlots>
void SpscDrop(SpscRing<T, kSlots>& ring) {
  ring.read.store(ring.read.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

// The reader: the oldest item, taken; false when there is none.
template <typename T, size_t kSlots>
bool SpscTake(SpscRing<T, kSlots>& ring, T* item) {
  if (!SpscPeek(ring, item)) return false;
  SpscDrop(ring);
  return true;
}

// The reader: lets go of the items written before the writer's count
// reached `index` (one the writer's thread read with SpscWrittenCount).
template <typename T, size_t kSlots>
void SpscDropBefore(SpscRing<T, kSlots>& ring, uint64_t index) {
  const uint64_t read = ring.read.load(std::memory_order_relaxed);
  const uint64_t written = ring.written.load(std::memory_order_acquire);
  const uint64_t until = index < written ? index : written;
  if (until > read) ring.read.store(until, std::memory_order_release);
}

// The reader: lets go of every item written so far.
template <typename T, size_t kSlots>
void SpscDropAll(SpscRing<T, kSlots>& ring) {
  ring.read.store(ring.written.load(std::memory_order_acquire), std::memory_order_release);
}

// Any thread: how many items have been written so far.
template <typename T, size_t kSlots>
uint64_t SpscWrittenCount(const SpscRing<T, kSlots>& ring) {
  return ring.written.load(std::memory_order_acquire);
}

}  // namespace host
