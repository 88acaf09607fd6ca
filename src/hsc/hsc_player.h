// SPDX-License-Identifier: GPL-2.0-or-later
// HSC-Tracker replay core: plays a module held in memory, one call per timer
// tick, as the tracker's own replay routine does. It computes register writes
// and hands them to a sink; it owns no hardware, no clock and no allocation.
//
// The module is read in place and never trusted: any byte sequence of at
// least kHscMinModuleBytes is playable, nothing outside [module, module+size)
// is read, patterns missing from the file play as empty rows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hsc/hsc_format.h"

namespace hsc {

inline constexpr int kInitialSpeedTicks = 2;
// The OPL2 total-level field: 6 bits of 0.75 dB attenuation.
inline constexpr uint8_t kMaxTotalLevel = 0x3F;

// Receives every register write, in order.
using RegisterSink = void (*)(void* context, uint8_t reg, uint8_t value);
// Told at the start of the tick that plays the first row after the order list
// wrapped from its end back to entry 0, before that tick's writes.
using LoopListener = void (*)(void* context);

struct HscChannel {
  // The B0h:A0h pair as one word: key-on 2000h | block * 400h | F-number.
  uint16_t pitch_word;
  uint8_t instrument;
  // The level registers (40h/43h + slot) as the song set them, before the
  // player's extra attenuation.
  uint8_t carrier_level;
  uint8_t modulator_level;
  bool pitch_changed;  // A0h/B0h due at the end of the row
};

struct HscPlayer {
  const uint8_t* module;
  size_t module_size;
  int pattern_count;
  RegisterSink sink;
  LoopListener loop_listener;
  void* context;  // handed to sink and loop_listener

  HscChannel channels[kChannelCount];
  int speed_ticks;
  int countdown_ticks;
  uint8_t order_index;
  int row;
  bool wrap_pending;    // the order list wrapped; next row starts the repeat
  int loops_started;    // how often the song has started over
  uint8_t attenuation;  // added to every sounding operator's level, 0..63
};

// Starts a module: resets the player, writes the start-up registers (wave
// select, keyboard split, rhythm off, records 0..8 on channels 0..8) and arms
// the first row for the next tick. False, with nothing written, when the
// module is shorter than kHscMinModuleBytes or null. loop_listener may be null.
bool HscStart(HscPlayer& player, const uint8_t* module, size_t size, RegisterSink sink,
              LoopListener loop_listener, void* context);

// One timer tick: counts down the speed and plays a row when it runs out.
void HscTick(HscPlayer& player);

// Sets the attenuation (0..63 total-level units, clamped) added to every
// operator that is heard (carriers, and modulators of additive instruments)
// and rewrites those level registers at once.
void HscSetAttenuation(HscPlayer& player, int attenuation);

// The fade: step f of kFadeSteps leaves (63 - f)/63 of the amplitude, as
// extra total level (0.75 dB units, rounded); step 63 is the quietest level
// the chip has. Equal steps of amplitude leave about a third of the loudness
// 40 steps in.
inline constexpr int kFadeSteps = 63;
int HscFadeAttenuation(int step);

// Keys off every channel (pitch kept) and turns both operators of every
// channel down to the quietest level.
void HscSilence(HscPlayer& player);

// Writes every channel's instrument and levels (as the player state holds
// them, with the current attenuation) to the chip again, keys off: after the
// chip was silenced (a pause) or the state was replaced (a jump in the song).
void HscRewriteChannels(HscPlayer& player);

// The order list's entry `index` as the player reads it: past the 51 entries
// on into the pattern area, kOrderEnd past the end of the file (or with no
// module started).
uint8_t HscOrderEntry(const HscPlayer& player, uint8_t index);

// Slot offset of channel c's modulator; its carrier is 3 further on.
uint8_t HscSlotOffset(int channel);

}  // namespace hsc
