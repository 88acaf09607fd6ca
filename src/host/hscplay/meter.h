// SPDX-License-Identifier: GPL-2.0-or-later
// The level meter: a chip of its own hears the card's writes at their
// emulated times and is run to the present sample by sample, keeping each
// channel's peak output (the carrier, and the modulator too when the channel
// is additive: what the channel adds to the mix).
#pragma once

#include <cstdint>

#include "opl2/opl2.h"
#include "pc/clock.h"

namespace hscplay {

// A pc::OplWriteListener (context ignored): runs the meter's chip up to the
// write, then applies it.
void MeterListener(void* context, pc::EmuTime time, uint8_t reg, uint8_t value);
// Runs the chip up to `t`; from over a second behind (the program was
// stopped) it skips to `t` instead: no one saw that time.
void MeterAdvanceTo(pc::EmuTime t);
// Each channel's peak since the last read, 0 (silent) .. 1 (one operator at
// full swing), then starts a new peak.
void MeterTakePeaks(float peaks[opl::kOplChannels]);
// The emulated time of the first key-on heard (-1: none yet).
pc::EmuTime MeterFirstKeyOn();
// Back to a silent chip at time `t` (program start; tests).
void MeterReset(pc::EmuTime t);
// The chip as it stands at time `t` after a jump in the song (the notes
// sounding there show at once); the peaks and the first key-on stay.
void MeterTakeChip(const opl::Opl2& chip, pc::EmuTime t);

// The bar of a peak on a decibel scale: 0 .. width cells, the floor at
// kMeterFloor_dB.
inline constexpr double kMeterFloor_dB = -48.0;
int MeterBarCells(float peak, int width);

}  // namespace hscplay
