// SPDX-License-Identifier: GPL-2.0-or-later
// Esc pressed on a script, as a run that nobody watches ends (--esc-at,
// --esc-after-frames, the headless run's default) and as tests end theirs.
// Armed after ResetMachine, which disarms them.
#pragma once

#include <cstdint>

#include "pc/clock.h"
#include "pc/emulated_side.h"

namespace pc {

// Esc goes down at emulated time t.
void KeyboardScheduleEscAt(EmuTime t);
// The n-th sample of port 60h (n >= 1) and all later ones read 01h.
void KeyboardEscAtSample(int64_t n);
// Esc goes down `after` emulated time after the first sample.
void KeyboardEscAfterFirstSample(EmuTime after);

}  // namespace pc
