// SPDX-License-Identifier: GPL-2.0-or-later
// What work cost on the period PC: a 486-class machine with an ISA VGA card.
// One model for every scene, calibrated so that the lens scene (two whole-screen
// word copies, one of them into display memory, and a 3,600-cell pass) runs at
// about 70 frames a second; all other scene durations follow from it.
#pragma once

#include "pc/clock.h"
#include "pc/emulated_side.h"

namespace pc {

inline constexpr EmuTime kCostDisplayWriteByte_ps = 140'000;  // ISA bus write to A000h/B800h
inline constexpr EmuTime kCostDisplayReadByte_ps = 180'000;   // ISA bus read, slower than write
inline constexpr EmuTime kCostWordCopy_ps = 60'000;           // one rep movsw step in RAM
inline constexpr EmuTime kCostLoopStep_ps = 400'000;          // one step of a drawing loop
inline constexpr EmuTime kCostPortAccess_ps = 1'000'000;      // one in/out on the ISA bus

}  // namespace pc
