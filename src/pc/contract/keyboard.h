// SPDX-License-Identifier: GPL-2.0-or-later
// The machine's contract: the bytes port 60h reads, the PC keyboard's scan
// code set 1. The program, the host's key map and the real PC's break watch
// all name them here.
#pragma once

#include <cstdint>

namespace pc {

// Before the key's make code: the grey cursor block, right Ctrl and Alt,
// keypad Enter and /.
inline constexpr uint8_t kScanExtendedPrefix = 0xE0;
// Before Pause's six bytes (E1 1D 45 E1 9D C5), Break with Ctrl held.
inline constexpr uint8_t kScanPausePrefix = 0xE1;
// Set in a key's break code: the key came up.
inline constexpr uint8_t kScanBreakBit = 0x80;

// Make codes.
inline constexpr uint8_t kScanEscMake = 0x01;   // what port 60h reads while Esc is held down
inline constexpr uint8_t kScanCtrlMake = 0x1D;  // left Ctrl; right Ctrl after E0h
inline constexpr uint8_t kScanCMake = 0x2E;
inline constexpr uint8_t kScanPauseLast = 0x45;         // the last byte of Pause's make, E1 1D 45
inline constexpr uint8_t kScanBreakAfterPrefix = 0x46;  // Ctrl+Break: E0 46

inline constexpr uint8_t kScanEnterBreak = 0x9C;  // Enter released: how the program was started

}  // namespace pc
