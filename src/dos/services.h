// SPDX-License-Identifier: GPL-2.0-or-later
// The real PC's own helpers for its files: DOS calls, far addresses, the
// ports' instructions, the vectors, the break check, the way out
// (machine.cpp but the inline ones).
#pragma once

#include <cstddef>
#include <cstdint>

#include "dos/bridge.h"

namespace dos {

// A DOS call (INT 21h) with AX and the other registers as set in
// g_dos_registers; true when it succeeded (carry clear).
bool Int21(uint16_t ax);

// The real-mode segment and offset of a pointer (offset 0-15).
inline uint32_t LinearOf(const void* p) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)) + g_dos_base;
}
inline uint16_t SegmentOf(const void* p) {
  return static_cast<uint16_t>(LinearOf(p) >> 4);
}
inline uint16_t OffsetOf(const void* p) {
  return static_cast<uint16_t>(LinearOf(p) & 0x0F);
}
template <typename T>
inline T* PointerTo(uint32_t linear) {
  return reinterpret_cast<T*>(static_cast<uintptr_t>(linear - g_dos_base));
}

inline uint8_t In(uint16_t port) {
  uint8_t value;
  asm volatile("inb %1, %0" : "=a"(value) : "Nd"(port));
  return value;
}

inline void Out(uint16_t port, uint8_t value) {
  asm volatile("outb %0, %1" : : "a"(value), "Nd"(port));
}

// Ends the program with exit code 255 if a break was asked for. The main
// flow only: never from an interrupt.
void CheckBreak();

// The timer's, the keyboard's, the breaks' and the critical error's
// vectors onto the program's thunks (the start of the run).
void TakeVectors();

// Every way out: the vectors given back, the card silenced, DOS told.
[[noreturn]] void Exit(uint8_t code);

}  // namespace dos
