// SPDX-License-Identifier: GPL-2.0-or-later
// The palettes the video BIOS loads into the DAC on a mode set.
#pragma once

#include <array>
#include <cstdint>

#include "pc/emulated_side.h"
#include "pc/vga.h"

namespace pc {

using DacPalette = std::array<uint8_t, kDacBytes>;

// Mode 13h: the 16 EGA colours, 16 greys, nine hue circles of 24 colours
// (three intensities by three saturations), eight black entries.
DacPalette DefaultPalette13h();
// Mode 03h: the 64 EGA colours (rgbRGB bits) in entries 0-63, black above.
DacPalette DefaultPalette03h();

}  // namespace pc
