// SPDX-License-Identifier: GPL-2.0-or-later
// Emulated time and sample counts, one into the other, exact for any length
// a run can reach: the products would pass 64 bits after minutes (samples ×
// 10¹² after 192 s at 48 kHz), so whole seconds and the rest go apart.
#pragma once

#include <cstdint>

#include "pc/clock.h"

namespace host {

// The sample playing at `time`: floor(time · rate / 1 s), towards zero
// before the start.
int64_t SampleAtTime(pc::EmuTime time, int64_t rate_hz);

// How long `samples` last at rate_hz, to the picosecond below.
pc::EmuTime SamplesToPs(int64_t samples, int rate_hz);

}  // namespace host
