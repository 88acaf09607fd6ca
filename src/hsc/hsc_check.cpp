// SPDX-License-Identifier: GPL-2.0-or-later
// Module refusals and layout warnings.
#include "hsc/hsc_check.h"

namespace hsc {
namespace {

// Bytes past the whole patterns that still count as a saved module.
constexpr size_t kTolerableTrailingBytes = 1;

}  // namespace

bool HscHasWholePatterns(size_t size) {
  if (size < kHscModuleMinBytes || size > kHscModuleMaxBytes) return false;
  return (size - kPatternsOffset) % kPatternBytes <= kTolerableTrailingBytes;
}

int HscPatternCount(size_t size) {
  if (size < kPatternsOffset) return 0;
  const size_t patterns = (size - kPatternsOffset) / kPatternBytes;
  return patterns > kMaxPatterns ? kMaxPatterns : static_cast<int>(patterns);
}

HscRefusal HscCheckModule(const uint8_t* module, size_t size) {
  if (size < kHscModuleMinBytes) return HscRefusal::kTooShort;
  if (size > kHscModuleMaxBytes) return HscRefusal::kTooLong;
  const uint8_t* orders = module + kOrderListOffset;
  if (orders[0] == kOrderEnd) return HscRefusal::kNoOrders;
  const int patterns = HscPatternCount(size);
  for (size_t i = 0; i < kOrderListEntries && orders[i] != kOrderEnd; ++i)
    if (orders[i] < kOrderJumpFirst && orders[i] < patterns) return HscRefusal::kNone;
  return HscRefusal::kNoPatternNamed;
}

const char* HscRefusalText(HscRefusal refusal) {
  switch (refusal) {
    case HscRefusal::kNone:
      return "";
    case HscRefusal::kTooShort:
      return "too short for an HSC-Tracker module (at least 2,739 bytes)";
    case HscRefusal::kTooLong:
      return "too long for an HSC-Tracker module (at most 59,188 bytes)";
    case HscRefusal::kNoOrders:
      return "not an HSC-Tracker module: its order list is empty";
    case HscRefusal::kNoPatternNamed:
      return "not an HSC-Tracker module: its order list names no pattern of the file";
  }
  return "not an HSC-Tracker module";
}

void HscNoteWarning(HscWarnings& warnings, HscWarningKind kind, int entry, int row, int channel,
                    int value) {
  HscWarning& w = warnings.kinds[static_cast<int>(kind)];
  if (w.count++ == 0) w = HscWarning{1, entry, row, channel, value};
}

void HscCheckLayout(const uint8_t* module, size_t size, HscWarnings& warnings) {
  if (size < kHscModuleMinBytes) return;
  const size_t tail = (size - kPatternsOffset) % kPatternBytes;
  if (tail > kTolerableTrailingBytes && HscPatternCount(size) < kMaxPatterns)
    HscNoteWarning(warnings, HscWarningKind::kPatternCutShort, -1, 0, 0, static_cast<int>(tail));
  const uint8_t* orders = module + kOrderListOffset;
  const int patterns = HscPatternCount(size);
  size_t i = 0;
  for (; i < kOrderListEntries && orders[i] != kOrderEnd; ++i)
    if (orders[i] < kOrderJumpFirst && orders[i] >= patterns)
      HscNoteWarning(warnings, HscWarningKind::kMissingPattern, static_cast<int>(i), 0, 0,
                     orders[i]);
  if (i == kOrderListEntries) HscNoteWarning(warnings, HscWarningKind::kNoOrderEnd, -1, 0, 0, 0);
}

const char* HscWarningText(HscWarningKind kind) {
  switch (kind) {
    case HscWarningKind::kPatternCutShort:
      return "the last pattern is cut short; it plays as empty rows";
    case HscWarningKind::kMissingPattern:
      return "an order entry names a pattern the file does not hold; it plays as empty rows";
    case HscWarningKind::kNoOrderEnd:
      return "the order list has no end (FFh); the player reads on into the patterns";
    case HscWarningKind::kJumpToStart:
      return "a jump marker points past entry 48; it goes to entry 0";
    case HscWarningKind::kHighNote:
      return "a note byte above 60h (other than 7Fh, 80h); its octave overflows the pitch";
    case HscWarningKind::kHighInstrument:
      return "an instrument number of 128 or more; it is taken modulo 128";
    case HscWarningKind::kSpeedFromDx:
      return "effect Dx sets the speed here; some other players take it as a position jump";
    case HscWarningKind::kCount:
      break;
  }
  return "";
}

}  // namespace hsc
