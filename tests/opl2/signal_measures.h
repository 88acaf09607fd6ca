// SPDX-License-Identifier: GPL-2.0-or-later
// Measurements on rendered mono samples: pitch, level and spectral lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace measure {

// Mean frequency from upward zero crossings (interpolated), in Hz; 0 if fewer than two.
double ZeroCrossingHz(const std::vector<int16_t>& x, size_t begin, size_t end, double rate_hz);
// RMS level in dB relative to 1 LSB; -999 for digital silence.
double RmsDb(const std::vector<int16_t>& x, size_t begin, size_t end);
// Level of the component at `hz` (Hann window), in dB relative to a full-scale
// sine of amplitude 1.
double ToneDb(const std::vector<int16_t>& x, size_t begin, size_t end, double hz, double rate_hz);
// Largest |sample| in [begin, end).
int Peak(const std::vector<int16_t>& x, size_t begin, size_t end);

}  // namespace measure
