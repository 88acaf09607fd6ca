// SPDX-License-Identifier: GPL-2.0-or-later
// The lens's vertical path: 256 numbers from wave.txt.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "source_error.h"

namespace art {

inline constexpr int kWaveTableEntries = 256;

// Numbers separated by spaces, commas or line ends; '#' comments to the end of
// a line. Exactly kWaveTableEntries values, each 0-255.
bool ParseWaveTable(std::string_view text, std::vector<uint8_t>* table, SourceError* error);

}  // namespace art
