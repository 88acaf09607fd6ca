// SPDX-License-Identifier: GPL-2.0-or-later
// The I/O ports the program reaches with in and out, and the bus that routes
// each to its device: the keyboard controller, the AdLib card, the VGA.
// Every access costs what one access on the period PC's ISA bus cost.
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

// A port no device answers ignores writes and reads FFh.
void OutPort(uint16_t port, uint8_t value);
uint8_t InPort(uint16_t port);

}  // namespace pc
