// SPDX-License-Identifier: GPL-2.0-or-later
// The YM3812's own output stage: the chip sends each sample to its YM3014B
// DAC as a 10-bit mantissa and a 3-bit exponent, so a sample keeps only its
// top 10 significant bits. This turns the synthesizer's linear samples into
// what the DAC puts out.
#pragma once

#include <cstddef>
#include <cstdint>

namespace opl {

// One sample through the DAC. The chip picks the smallest exponent whose
// mantissa holds the sample and drops the bits below it; the DAC adds half a
// step of the range it decodes (0 in the smallest, where that is half a unit).
int16_t Ym3014Output(int16_t sample);

// The same for `count` samples in place.
void Ym3014Quantise(int16_t* samples, size_t count);

}  // namespace opl
