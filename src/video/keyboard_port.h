// SPDX-License-Identifier: GPL-2.0-or-later
// The keyboard as the program samples it: the last byte the keyboard sent
// (its bytes: pc/contract/keyboard.h).
#pragma once

#include <cstdint>

namespace video {

// Port 60h. A safe point: a break asked for ends the program here.
uint8_t ReadScanCode();

}  // namespace video
