// SPDX-License-Identifier: GPL-2.0-or-later
// Loading the DAC, reading it back, and the two closing fades.
#pragma once

#include "video/screen_types.h"

namespace video {

// Selects entry 0, then writes all 768 components in order.
void SetPalette(const Palette& palette);
// For each entry: selects it, then writes its three components.
void SetPaletteByEntry(const Palette& palette);
// Selects entry 0 for reading, then reads all 768 components.
void GetPalette(Palette& palette);
// 64 retrace-paced steps from the DAC's contents to all 63 / all 0.
void FadeToWhite();
void FadeToBlack();

}  // namespace video
