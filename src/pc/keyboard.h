// SPDX-License-Identifier: GPL-2.0-or-later
// The keyboard data port (60h): the last byte the keyboard sent. The program
// samples it through the port bus (its bytes: pc/contract/keyboard.h); Esc
// pressed on a script is in pc/scripted_keys.h.
#pragma once

#include <cstdint>

#include "pc/contract/keyboard.h"
#include "pc/contract/ports.h"
#include "pc/emulated_side.h"

namespace pc {

// The byte the keyboard sends now (the live host, from real keys).
void KeyboardSend(uint8_t scan_code);

// How often the program has sampled port 60h since the machine was reset.
int64_t KeyboardSamples();

}  // namespace pc
