// SPDX-License-Identifier: GPL-2.0-or-later
// The palette of the show, built from the colour keys of art.txt along the
// plan of palette_layout.h.
#pragma once

#include "art_source.h"
#include "picture_types.h"

namespace art {

// Every component 0-63; colours 0 and 81 black; unused entries black.
Palette BuildPalette(const ArtSource& source);

// The bytes of DORL.PAL: 256 × R, G, B.
std::vector<uint8_t> PaletteBytes(const Palette& palette);

}  // namespace art
