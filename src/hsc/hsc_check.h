// SPDX-License-Identifier: GPL-2.0-or-later
// Telling a module from other files, and what in a module is out of range.
// There is no magic number: a file is refused when its size cannot be a
// module's or its order list names no pattern the file holds; anything else
// with that shape plays, and the oddities the player has to handle are noted.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hsc/hsc_format.h"

namespace hsc {

enum class HscRefusal {
  kNone,
  kTooShort,        // below kHscModuleMinBytes
  kTooLong,         // above kHscModuleMaxBytes
  kNoOrders,        // the order list starts with its end
  kNoPatternNamed,  // no order entry names a pattern of the file
};

// Whether bytes of this size and order list can be a module.
HscRefusal HscCheckModule(const uint8_t* module, size_t size);
const char* HscRefusalText(HscRefusal refusal);

// Patterns whole and no more than the format allows: true for what the
// tracker itself saves ((size - patterns offset) mod pattern size is 0, or 1
// with the trailing byte). Packed-file detection prefers such sizes.
bool HscHasWholePatterns(size_t size);

// The patterns a file of this size holds (a last pattern cut short does not
// count).
int HscPatternCount(size_t size);

// What the player had to handle. Each kind is noted once, with where it was
// first seen and how often.
enum class HscWarningKind {
  kPatternCutShort,  // value: bytes of the last pattern present
  kMissingPattern,   // entry names pattern `value`, not in the file: empty rows
  kNoOrderEnd,       // no FFh in the 51 entries: the list reads on into the patterns
  kJumpToStart,      // jump marker to entry `value` >= 49: goes to entry 0
  kHighNote,         // note byte `value` above 60h (not 7Fh, 80h): octave overflows
  kHighInstrument,   // instrument number `value` >= 80h: masked to 0..127
  kSpeedFromDx,      // effect Dxh: sets the speed here, other players jump
  kCount,
};
inline constexpr int kHscWarningKinds = static_cast<int>(HscWarningKind::kCount);

struct HscWarning {
  int count;  // 0: not seen
  int entry;  // order entry where first seen (-1: the file as a whole)
  int row;
  int channel;
  int value;
};

struct HscWarnings {
  HscWarning kinds[kHscWarningKinds];
};

void HscNoteWarning(HscWarnings& warnings, HscWarningKind kind, int entry, int row, int channel,
                    int value);
// What the file's layout alone shows: a cut-short last pattern, order entries
// (up to the first end) naming missing patterns, no end in the list.
void HscCheckLayout(const uint8_t* module, size_t size, HscWarnings& warnings);
// One line describing a kind of warning (without its position).
const char* HscWarningText(HscWarningKind kind);

}  // namespace hsc
