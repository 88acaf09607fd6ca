// SPDX-License-Identifier: GPL-2.0-or-later
// The song score: a readable text form of an HSC-Tracker module, and the
// module bytes it stands for. make_song and its tests are the callers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hsc/hsc_format.h"

namespace song {

// The module's layout is the replay's own.
constexpr int kInstrumentCount = hsc::kInstrumentCount;
constexpr int kInstrumentBytes = static_cast<int>(hsc::kInstrumentBytes);
constexpr int kOrderBytes = static_cast<int>(hsc::kOrderListEntries);
constexpr int kMaxOrderEntries = kOrderBytes - 1;  // one FFh must follow within the list
constexpr int kMaxPatterns = hsc::kMaxPatterns;
constexpr int kRowsPerPattern = hsc::kRowsPerPattern;
constexpr int kChannelCount = hsc::kChannelCount;
constexpr int kCellBytes = static_cast<int>(hsc::kCellBytes);
constexpr int kPatternBytes = static_cast<int>(hsc::kPatternBytes);
constexpr int kOrderOffset = static_cast<int>(hsc::kOrderListOffset);
constexpr int kPatternsOffset = static_cast<int>(hsc::kPatternsOffset);

using hsc::kEffectNone;
using hsc::kEffectPatternBreak;
using hsc::kNoteInstrumentSet;
using hsc::kNoteKeyOff;
using hsc::kNoteNone;
using hsc::kOrderEnd;

using InstrumentRecord = std::array<uint8_t, kInstrumentBytes>;

struct Cell {
  uint8_t note = kNoteNone;
  uint8_t effect = kEffectNone;
};

using Pattern = std::array<Cell, kRowsPerPattern * kChannelCount>;  // row-major

struct Score {
  std::array<InstrumentRecord, kInstrumentCount> instruments{};  // unused records stay zero
  std::vector<uint8_t> order;                                    // pattern numbers, no end mark
  std::vector<Pattern> patterns;                                 // numbered 0..size-1
};

struct ScoreError {
  int line = 0;  // 1-based line of the score text
  std::string message;
};

// Reads a whole score. On success fills *score and returns true; otherwise
// fills *error with the first fault found and returns false. Every pattern
// from 0 to the highest one named must be written, and the order list may
// only name written patterns.
bool ParseScore(std::string_view text, Score* score, ScoreError* error);

// The module bytes: instrument records, order list ended and filled with FFh,
// then the patterns.
std::vector<uint8_t> BuildModule(const Score& score);

}  // namespace song
