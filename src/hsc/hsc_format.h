// SPDX-License-Identifier: GPL-2.0-or-later
// The HSC-Tracker module's layout: instrument records, the order list and the
// patterns, and the byte values that mean something in them. Shared by the
// replay, the song tool and the tests that build modules.
#pragma once

#include <cstddef>
#include <cstdint>

namespace hsc {

inline constexpr int kChannelCount = 9;
inline constexpr int kInstrumentCount = 128;
inline constexpr size_t kInstrumentBytes = 12;
inline constexpr size_t kOrderListOffset = kInstrumentCount * kInstrumentBytes;
inline constexpr size_t kOrderListEntries = 51;
inline constexpr size_t kPatternsOffset = kOrderListOffset + kOrderListEntries;
inline constexpr int kRowsPerPattern = 64;
inline constexpr size_t kCellBytes = 2;  // note, effect
inline constexpr size_t kRowBytes = kChannelCount * kCellBytes;
inline constexpr size_t kPatternBytes = kRowsPerPattern * kRowBytes;
inline constexpr int kMaxPatterns = 50;
// The instrument table and the order list; patterns are optional.
inline constexpr size_t kHscMinModuleBytes = kPatternsOffset;
// What a file must measure to be taken as a module: one whole pattern at
// least, at most 50 patterns and the one trailing byte some players tolerate.
inline constexpr size_t kHscModuleMinBytes = kPatternsOffset + kPatternBytes;
inline constexpr size_t kHscModuleMaxBytes = kPatternsOffset + kMaxPatterns * kPatternBytes + 1;
static_assert(kHscModuleMinBytes == 2'739);
static_assert(kHscModuleMaxBytes == 59'188);
static_assert(kOrderListOffset == 1536);
static_assert(kPatternsOffset == 1587);
static_assert(kPatternBytes == 1152);

// Instrument record bytes: carrier first in every pair.
inline constexpr int kRecCarrierFlags = 0;
inline constexpr int kRecModulatorFlags = 1;
inline constexpr int kRecCarrierLevel = 2;
inline constexpr int kRecModulatorLevel = 3;
inline constexpr int kRecCarrierAttackDecay = 4;
inline constexpr int kRecModulatorAttackDecay = 5;
inline constexpr int kRecCarrierSustainRelease = 6;
inline constexpr int kRecModulatorSustainRelease = 7;
inline constexpr int kRecConnection = 8;
inline constexpr int kRecCarrierWaveform = 9;
inline constexpr int kRecModulatorWaveform = 10;
inline constexpr int kRecFineTune = 11;

// Note byte values.
inline constexpr uint8_t kNoteNone = 0x00;
inline constexpr uint8_t kNoteKeyOff = 0x7F;
inline constexpr uint8_t kNoteInstrumentSet = 0x80;  // the effect byte names the instrument
inline constexpr uint8_t kInstrumentMask = 0x7F;

// Effect byte values.
inline constexpr uint8_t kEffectNone = 0x00;
inline constexpr uint8_t kEffectPatternBreak = 0x01;

// Order list values: a pattern number, a jump, or the end.
inline constexpr uint8_t kOrderJumpFirst = 0x80;
inline constexpr uint8_t kOrderJumpLast = 0xB1;
inline constexpr uint8_t kOrderJumpLimit = 49;  // targets from here on go to entry 0
inline constexpr uint8_t kOrderEnd = 0xFF;

}  // namespace hsc
