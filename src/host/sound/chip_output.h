// SPDX-License-Identifier: GPL-2.0-or-later
// What the host hears of the chip: its linear samples, or those samples as
// the YM3014B DAC beside a real YM3812 puts them out. Every sound the host
// renders from the chip (the window's, the page's, the WAV and video
// captures) comes through GenerateChipOutput. Register-level captures are
// not sound and do not pass here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "opl2/opl2.h"

namespace host {

enum class ChipOutput {
  kLinear,  // the synthesizer's own samples
  kDac,     // through the YM3014B: a 10-bit mantissa and a 3-bit exponent
};

// The chip's next `count` samples into `out`, through the output stage.
void GenerateChipOutput(opl::Opl2& chip, ChipOutput output, int16_t* out, size_t count);

// The stage a `--dac` value names: "on" the DAC, "off" linear; false for
// anything else (each program words its own refusal).
inline bool ParseChipOutput(const std::string& value, ChipOutput* output) {
  if (value != "on" && value != "off") return false;
  *output = value == "on" ? ChipOutput::kDac : ChipOutput::kLinear;
  return true;
}

}  // namespace host
