// SPDX-License-Identifier: GPL-2.0-or-later
// The lens's displacement table: for each pixel of the 60×60 lens square, how
// far (t columns right, t rows up) the lens looks for the picture it shows.
#pragma once

#include <array>
#include <cstdint>

namespace lens {

inline constexpr int kLensSize = 60;
// Cell (a, b) — column a, row b of the square — is at index 60·a + b.
using LensTable = std::array<uint8_t, kLensSize * kLensSize>;
static_assert(sizeof(LensTable) == 3'600);

// Samples the front half of an ellipsoid (semi-axes 30, 24.99, 30) on a grid
// of 90 × 90 angles and stores half of each sample's depth below the dome's
// top; the last sample that falls on a cell wins. Always the same table: from
// doubles where the PC has a coprocessor (pc::HasCoprocessor), in fixed point
// where it has none.
void BuildLensTable();

const LensTable& GetLensTable();

// The two ways to the table, byte for byte the same: IEEE doubles (the x87 on
// DOS), and 32-bit integers with 64-bit products only (a 386 or 486SX
// without a coprocessor), which touches no floating point at run time.
void LensTableFromDoubles(LensTable& table);
void LensTableInFixedPoint(LensTable& table);

}  // namespace lens
