// SPDX-License-Identifier: GPL-2.0-or-later
// The silent run that finds a song's end.
#include "hsc/hsc_length.h"

namespace hsc {
namespace {

constexpr uint8_t kEffectJumpNibble = 0xD;
constexpr uint8_t kNoteHighest = 0x60;

void Discard(void*, uint8_t, uint8_t) {}

// The oddities in the row the next tick plays, read as the player reads it.
void NoteRowWarnings(const HscPlayer& p, HscWarnings& warnings) {
  const uint8_t pattern = HscOrderEntry(p, p.order_index);
  if (p.order_index >= kOrderListEntries && p.row == 0)
    HscNoteWarning(warnings, HscWarningKind::kNoOrderEnd, p.order_index, 0, 0, pattern);
  if (pattern >= p.pattern_count) return;
  for (int c = 0; c < kChannelCount; ++c) {
    const size_t at =
        kPatternsOffset + pattern * kPatternBytes + p.row * kRowBytes + c * kCellBytes;
    const uint8_t note = p.module[at];
    const uint8_t effect = p.module[at + 1];
    if (note == kNoteInstrumentSet) {
      if (effect > kInstrumentMask)
        HscNoteWarning(warnings, HscWarningKind::kHighInstrument, p.order_index, p.row, c, effect);
      continue;
    }
    if (note > kNoteHighest && note != kNoteKeyOff)
      HscNoteWarning(warnings, HscWarningKind::kHighNote, p.order_index, p.row, c, note);
    if (effect >> 4 == kEffectJumpNibble)
      HscNoteWarning(warnings, HscWarningKind::kSpeedFromDx, p.order_index, p.row, c, effect);
  }
}

// After a row that moved the list on from `from`: a jump marker at the next
// entry whose target is 49 or more went to entry 0.
void NoteJumpWarning(const HscPlayer& p, uint8_t from, HscWarnings& warnings) {
  const uint8_t next = static_cast<uint8_t>(from + 1);
  const uint8_t entry = HscOrderEntry(p, next);
  if (entry >= kOrderJumpFirst && entry <= kOrderJumpLast &&
      entry - kOrderJumpFirst >= kOrderJumpLimit)
    HscNoteWarning(warnings, HscWarningKind::kJumpToStart, next, 0, 0, entry - kOrderJumpFirst);
}

}  // namespace

bool HscFindLength(const uint8_t* module, size_t size, int64_t cap_ticks, HscSongLength& out) {
  HscPlayer player;
  if (!HscStart(player, module, size, Discard, nullptr, nullptr)) return false;
  out.end_tick = 0;
  out.capped = false;
  out.return_entry = 0;
  out.loop_tick = 1;
  out.entries_played = 0;
  out.warnings = HscWarnings{};
  HscCheckLayout(module, size, out.warnings);
  bool entered[kHscMaxEntriesPlayed] = {};
  for (int64_t tick = 1;; ++tick) {
    if (tick > cap_ticks) {
      out.end_tick = tick;
      out.capped = true;
      return true;
    }
    const bool plays_row = player.countdown_ticks == 1;
    if (plays_row && player.row == 0) {
      if (entered[player.order_index]) {
        out.end_tick = tick;
        out.return_entry = player.order_index;
        out.loop_tick = out.starts[HscEntryPosition(out, player.order_index)].tick;
        return true;
      }
      entered[player.order_index] = true;
      out.starts[out.entries_played++] = HscEntryStart{player.order_index, tick, player};
    }
    if (plays_row) NoteRowWarnings(player, out.warnings);
    const uint8_t before = player.order_index;
    HscTick(player);
    if (plays_row && player.row == 0) NoteJumpWarning(player, before, out.warnings);
  }
}

int HscEntryPosition(const HscSongLength& length, uint8_t order_index) {
  for (int i = 0; i < length.entries_played; ++i)
    if (length.starts[i].entry == order_index) return i;
  return -1;
}

void HscJumpToEntry(HscPlayer& player, const HscSongLength& length, int position) {
  if (position < 0 || position >= length.entries_played) return;
  const HscPlayer own = player;
  player = length.starts[position].state;
  player.module = own.module;
  player.module_size = own.module_size;
  player.pattern_count = own.pattern_count;
  player.sink = own.sink;
  player.loop_listener = own.loop_listener;
  player.context = own.context;
  player.attenuation = own.attenuation;
  player.loops_started = own.loops_started;
  HscRewriteChannels(player);
}

}  // namespace hsc
