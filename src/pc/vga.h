// SPDX-License-Identifier: GPL-2.0-or-later
// The emulated VGA card: display memory, text memory, the DAC and the input
// status register, and the video BIOS mode set, as the machine's contract
// has them (pc/contract/display.h, pc/contract/ports.h). Accesses through
// those calls are charged to the clock as the period PC's bus would charge
// them. Each frame the card shows goes to the host's frame sink
// (pc/host_hooks.h).
#pragma once

#include <cstdint>

#include "pc/contract/display.h"
#include "pc/emulated_side.h"

namespace pc {

// The 256 DAC entries as red, green, blue (0-63 each), for the recorder.
const uint8_t* DacContents();

}  // namespace pc
