// SPDX-License-Identifier: GPL-2.0-or-later
// The chip's samples through the host's output stage.
#include "host/sound/chip_output.h"

#include "opl2/ym3014.h"

namespace host {

void GenerateChipOutput(opl::Opl2& chip, ChipOutput output, int16_t* out, size_t count) {
  opl::Generate(chip, out, count);
  if (output == ChipOutput::kDac) opl::Ym3014Quantise(out, count);
}

}  // namespace host
