// SPDX-License-Identifier: GPL-2.0-or-later
// The machine's contract: the I/O ports the program reaches with in and out.
// Every machine under the program (the emulated PC of src/pc, the real PC
// of src/dos) implements all of pc/contract/*.h, and the program includes
// nothing else of the machine's.
#pragma once

#include <cstdint>

namespace pc {

inline constexpr uint16_t kKeyboardDataPort = 0x60;  // the last byte the keyboard sent
inline constexpr uint16_t kOplIndexPort = 0x388;     // write: register select; read: status
inline constexpr uint16_t kOplDataPort = 0x389;
inline constexpr uint16_t kDacReadIndexPort = 0x3C7;
inline constexpr uint16_t kDacWriteIndexPort = 0x3C8;
inline constexpr uint16_t kDacDataPort = 0x3C9;  // red, green, blue, then the next entry
inline constexpr uint16_t kInputStatusPort = 0x3DA;
inline constexpr uint8_t kRetraceBit = 0x08;  // of the input status: in the vertical retrace

// Writes a byte to the port. The caller may rely on: writes reach the
// device in the order made; a write to kOplIndexPort or kOplDataPort is
// given the time the OPL2 needs after it before the call returns, so the
// next write may follow at once; a port no device answers ignores it.
void OutPort(uint16_t port, uint8_t value);
// Reads a byte from the port: kInputStatusPort's kRetraceBit is set inside
// the vertical retrace; kKeyboardDataPort reads the last byte the keyboard
// sent; a port no device answers reads FFh (the emulated PC) or what the
// bus gives (the real PC). A read of the keyboard or the input status port
// is a safe point: a break asked for ends the program there.
uint8_t InPort(uint16_t port);

}  // namespace pc
