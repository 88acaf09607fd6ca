// SPDX-License-Identifier: GPL-2.0-or-later
// The header of the WAV files the host writes: a RIFF file of one format
// chunk and one data chunk, mono 16-bit PCM, at the chip's 49,716 Hz unless
// a rate is given.
#pragma once

#include <cstddef>
#include <cstdint>

#include "opl2/opl2.h"

namespace host {

inline constexpr size_t kWavHeaderBytes = 44;

// The header of a file of `data_bytes` bytes of samples.
void MakeWavHeader(uint32_t data_bytes, uint8_t (&header)[kWavHeaderBytes],
                   uint32_t rate_hz = opl::kOplRateHz);

}  // namespace host
