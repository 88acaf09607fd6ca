// SPDX-License-Identifier: GPL-2.0-or-later
// HSC-Tracker replay core, following the tracker's own replay routine,
// oddities included (each one is marked "deliberate" below).
#include "hsc/hsc_player.h"

namespace hsc {
namespace {

// OPL2 registers.
constexpr uint8_t kRegWaveSelect = 0x01;
constexpr uint8_t kRegKeyboardSplit = 0x08;
constexpr uint8_t kRegRhythm = 0xBD;
constexpr uint8_t kRegOperatorFlags = 0x20;
constexpr uint8_t kRegLevel = 0x40;
constexpr uint8_t kRegAttackDecay = 0x60;
constexpr uint8_t kRegSustainRelease = 0x80;
constexpr uint8_t kRegFnumberLow = 0xA0;
constexpr uint8_t kRegKeyBlock = 0xB0;
constexpr uint8_t kRegConnection = 0xC0;
constexpr uint8_t kRegWaveform = 0xE0;
constexpr uint8_t kCarrierOffset = 3;

constexpr uint8_t kWaveSelectEnable = 0x20;
constexpr uint8_t kNoteSelect = 0x40;
constexpr uint8_t kKslBits = 0xC0;
constexpr uint8_t kKslLowBit = 0x40;
constexpr uint8_t kAdditiveBit = 0x01;

constexpr uint16_t kKeyOnWord = 0x2000;
constexpr uint16_t kBlockWordStep = 0x0400;

constexpr int kSemitonesPerOctave = 12;

constexpr uint16_t kFnumberOfSemitone[kSemitonesPerOctave] = {
    0x16B, 0x181, 0x198, 0x1B0, 0x1CA, 0x1E5, 0x202, 0x220, 0x241, 0x263, 0x287, 0x2AE};

constexpr uint8_t kSlotOffsets[kChannelCount] = {0x00, 0x01, 0x02, 0x08, 0x09,
                                                 0x0A, 0x10, 0x11, 0x12};

constexpr uint8_t kFadeTotalLevel[kFadeSteps + 1] = {
    0,  0,  0,  1,  1,  1,  1,  1,  2,  2,  2,  2,  2,  3,  3,  3,  3,  4,  4,  4,  4,  5,
    5,  5,  6,  6,  6,  6,  7,  7,  7,  8,  8,  9,  9,  9,  10, 10, 11, 11, 12, 12, 13, 13,
    14, 15, 15, 16, 17, 17, 18, 19, 20, 21, 23, 24, 25, 27, 29, 32, 35, 40, 48, 63};

void Write(HscPlayer& p, uint8_t reg, uint8_t value) {
  p.sink(p.context, reg, value);
}

const uint8_t* Record(const HscPlayer& p, int instrument) {
  return p.module + static_cast<size_t>(instrument) * kInstrumentBytes;
}

bool IsAdditive(const HscPlayer& p, int channel) {
  return (Record(p, p.channels[channel].instrument)[kRecConnection] & kAdditiveBit) != 0;
}

uint8_t FineTune(const HscPlayer& p, int channel) {
  return Record(p, p.channels[channel].instrument)[kRecFineTune] >> 4;
}

// Deliberate: the tracker keeps levels inverted and flips only the six level
// bits back, so a set KSL low bit inverts the KSL high bit on the way out.
uint8_t LevelAsWritten(uint8_t stored) {
  return stored ^ static_cast<uint8_t>((stored & kKslLowBit) << 1);
}

uint8_t Attenuated(uint8_t level, uint8_t attenuation) {
  int total = (level & kMaxTotalLevel) + attenuation;
  if (total > kMaxTotalLevel) total = kMaxTotalLevel;
  return static_cast<uint8_t>((level & kKslBits) | total);
}

void WriteCarrierLevel(HscPlayer& p, int c) {
  Write(p, kRegLevel + kSlotOffsets[c] + kCarrierOffset,
        Attenuated(p.channels[c].carrier_level, p.attenuation));
}

// An FM modulator shapes the timbre, not the loudness: it gets no attenuation.
void WriteModulatorLevel(HscPlayer& p, int c) {
  uint8_t attenuation = IsAdditive(p, c) ? p.attenuation : 0;
  Write(p, kRegLevel + kSlotOffsets[c], Attenuated(p.channels[c].modulator_level, attenuation));
}

void WriteInstrumentRegisters(HscPlayer& p, int c, const uint8_t* rec) {
  uint8_t slot = kSlotOffsets[c];
  uint8_t carrier = slot + kCarrierOffset;
  Write(p, kRegKeyBlock + c, 0);
  Write(p, kRegConnection + c, rec[kRecConnection]);
  Write(p, kRegOperatorFlags + carrier, rec[kRecCarrierFlags]);
  Write(p, kRegOperatorFlags + slot, rec[kRecModulatorFlags]);
  Write(p, kRegAttackDecay + carrier, rec[kRecCarrierAttackDecay]);
  Write(p, kRegAttackDecay + slot, rec[kRecModulatorAttackDecay]);
  Write(p, kRegSustainRelease + carrier, rec[kRecCarrierSustainRelease]);
  Write(p, kRegSustainRelease + slot, rec[kRecModulatorSustainRelease]);
  Write(p, kRegWaveform + carrier, rec[kRecCarrierWaveform]);
  Write(p, kRegWaveform + slot, rec[kRecModulatorWaveform]);
}

void ProgramInstrument(HscPlayer& p, int c, int instrument) {
  HscChannel& ch = p.channels[c];
  ch.instrument = static_cast<uint8_t>(instrument);
  const uint8_t* rec = Record(p, instrument);
  WriteInstrumentRegisters(p, c, rec);
  // Deliberate: an FM modulator's level goes out exactly as stored.
  ch.carrier_level = LevelAsWritten(rec[kRecCarrierLevel]);
  ch.modulator_level = (rec[kRecConnection] & kAdditiveBit)
                           ? LevelAsWritten(rec[kRecModulatorLevel])
                           : rec[kRecModulatorLevel];
  WriteCarrierLevel(p, c);
  WriteModulatorLevel(p, c);
}

// The cell of (order entry's pattern, row, channel), or an empty cell when the
// pattern is not in the file.
void ReadCell(const HscPlayer& p, uint8_t pattern, int row, int c, uint8_t& note, uint8_t& effect) {
  note = 0;
  effect = 0;
  if (pattern >= p.pattern_count) return;
  size_t at = kPatternsOffset + pattern * kPatternBytes + row * kRowBytes + c * kCellBytes;
  note = p.module[at];
  effect = p.module[at + 1];
}

// Deliberate: the note value overflows into the key-on bit and beyond for
// octaves 8 and up (7Eh and below, 81h and above), as in the tracker.
uint16_t PitchWordOfNote(uint8_t note) {
  int n = note - 1;
  return static_cast<uint16_t>(kFnumberOfSemitone[n % kSemitonesPerOctave] +
                               kBlockWordStep * (n / kSemitonesPerOctave) + kKeyOnWord);
}

void SlideLowByte(HscChannel& ch, int delta) {
  uint8_t low = static_cast<uint8_t>((ch.pitch_word & 0xFF) + delta);  // deliberate: no carry
  ch.pitch_word = static_cast<uint16_t>((ch.pitch_word & 0xFF00) | low);
  ch.pitch_changed = true;
}

void SetLevelEffect(HscPlayer& p, int c, uint8_t effect) {
  // Deliberate: 4*x replaces the whole register, KSL bits included.
  uint8_t level = static_cast<uint8_t>((effect & 0x0F) * 4);
  HscChannel& ch = p.channels[c];
  switch (effect >> 4) {
    case 0xA:
      ch.carrier_level = level;
      WriteCarrierLevel(p, c);
      break;
    case 0xB:
      ch.modulator_level = level;
      WriteModulatorLevel(p, c);
      break;
    default:  // 0xC
      ch.carrier_level = level;
      WriteCarrierLevel(p, c);
      if (IsAdditive(p, c)) {
        ch.modulator_level = level;
        WriteModulatorLevel(p, c);
      }
      break;
  }
}

// Returns true for a pattern break.
bool RunEffect(HscPlayer& p, int c, uint8_t effect) {
  int x = effect & 0x0F;
  switch (effect >> 4) {
    case 0x0:
      if (effect == 0x00) return false;
      if (effect == kEffectPatternBreak) return true;
      p.speed_ticks = x + 1;
      return false;
    case 0x1:
      SlideLowByte(p.channels[c], x + 1);
      return false;
    case 0x2:
      SlideLowByte(p.channels[c], -(x + 1));
      return false;
    case 0xA:
    case 0xB:
    case 0xC:
      SetLevelEffect(p, c, effect);
      return false;
    default:
      // Deliberate: every other effect, jump and feedback included, sets the speed.
      p.speed_ticks = x + 1;
      return false;
  }
}

// Returns true for a pattern break.
bool PlayCell(HscPlayer& p, int c, uint8_t note, uint8_t effect) {
  HscChannel& ch = p.channels[c];
  if (note == kNoteInstrumentSet) {
    int instrument = effect & kInstrumentMask;
    if (instrument != ch.instrument) ProgramInstrument(p, c, instrument);
    return false;
  }
  if (note == kNoteKeyOff) {
    ch.pitch_word &= static_cast<uint16_t>(~kKeyOnWord);
    ch.pitch_changed = true;
  } else if (note != kNoteNone) {
    Write(p, kRegKeyBlock + c, 0);
    ch.pitch_word = PitchWordOfNote(note);
    ch.pitch_changed = true;
  }
  return RunEffect(p, c, effect);
}

void AdvanceOrder(HscPlayer& p) {
  ++p.order_index;
  uint8_t entry = HscOrderEntry(p, p.order_index);
  if (entry < kOrderJumpFirst) return;
  if (entry <= kOrderJumpLast) {
    uint8_t target = entry - kOrderJumpFirst;
    p.order_index = target >= kOrderJumpLimit ? 0 : target;
    return;
  }
  // FFh and every other value above the jumps end the song: start over.
  p.order_index = 0;
  p.wrap_pending = true;
}

void PlayRow(HscPlayer& p) {
  if (p.wrap_pending) {
    p.wrap_pending = false;
    ++p.loops_started;
    if (p.loop_listener) p.loop_listener(p.context);
  }
  // Deliberate: entry 0 is taken as a pattern number even if it is a marker.
  uint8_t pattern = HscOrderEntry(p, p.order_index);
  bool pattern_break = false;
  for (int c = 0; c < kChannelCount; ++c) {
    uint8_t note, effect;
    ReadCell(p, pattern, p.row, c, note, effect);
    if (PlayCell(p, c, note, effect)) pattern_break = true;
  }
  // Pitch and key-on go out after all nine cells; with fine-tune, every row.
  for (int c = 0; c < kChannelCount; ++c) {
    HscChannel& ch = p.channels[c];
    uint8_t fine_tune = FineTune(p, c);
    if (!ch.pitch_changed && fine_tune == 0) continue;
    ch.pitch_changed = false;
    Write(p, kRegFnumberLow + c, static_cast<uint8_t>((ch.pitch_word & 0xFF) + fine_tune));
    Write(p, kRegKeyBlock + c, static_cast<uint8_t>(ch.pitch_word >> 8));
  }
  if (pattern_break || ++p.row == kRowsPerPattern) {
    p.row = 0;
    AdvanceOrder(p);
  }
}

}  // namespace

uint8_t HscOrderEntry(const HscPlayer& p, uint8_t index) {
  // Deliberate: past the 51 entries the tracker reads on into the pattern
  // area. Where the file ends first, the list ends.
  const size_t at = kOrderListOffset + index;
  return p.module != nullptr && at < p.module_size ? p.module[at] : kOrderEnd;
}

uint8_t HscSlotOffset(int channel) {
  return kSlotOffsets[channel];
}

int HscFadeAttenuation(int step) {
  if (step < 0) step = 0;
  if (step > kFadeSteps) step = kFadeSteps;
  return kFadeTotalLevel[step];
}

bool HscStart(HscPlayer& p, const uint8_t* module, size_t size, RegisterSink sink,
              LoopListener loop_listener, void* context) {
  if (module == nullptr || sink == nullptr || size < kHscMinModuleBytes) return false;
  p = HscPlayer{};
  p.module = module;
  p.module_size = size;
  size_t patterns = (size - kPatternsOffset) / kPatternBytes;
  p.pattern_count = patterns > kMaxPatterns ? kMaxPatterns : static_cast<int>(patterns);
  p.sink = sink;
  p.loop_listener = loop_listener;
  p.context = context;
  p.speed_ticks = kInitialSpeedTicks;
  p.countdown_ticks = 1;

  Write(p, kRegWaveSelect, kWaveSelectEnable);
  Write(p, kRegKeyboardSplit, kNoteSelect);
  Write(p, kRegRhythm, 0);
  for (int c = 0; c < kChannelCount; ++c) ProgramInstrument(p, c, c);
  return true;
}

void HscTick(HscPlayer& p) {
  if (p.module == nullptr) return;
  if (--p.countdown_ticks > 0) return;
  PlayRow(p);
  p.countdown_ticks = p.speed_ticks;
}

void HscSetAttenuation(HscPlayer& p, int attenuation) {
  if (p.module == nullptr) return;
  if (attenuation < 0) attenuation = 0;
  if (attenuation > kMaxTotalLevel) attenuation = kMaxTotalLevel;
  p.attenuation = static_cast<uint8_t>(attenuation);
  for (int c = 0; c < kChannelCount; ++c) {
    WriteCarrierLevel(p, c);
    if (IsAdditive(p, c)) WriteModulatorLevel(p, c);
  }
}

void HscSilence(HscPlayer& p) {
  if (p.module == nullptr) return;
  for (int c = 0; c < kChannelCount; ++c) {
    HscChannel& ch = p.channels[c];
    ch.pitch_word &= static_cast<uint16_t>(~kKeyOnWord);
    Write(p, kRegKeyBlock + c, static_cast<uint8_t>(ch.pitch_word >> 8));
    Write(p, kRegLevel + kSlotOffsets[c] + kCarrierOffset, kMaxTotalLevel);
    Write(p, kRegLevel + kSlotOffsets[c], kMaxTotalLevel);
  }
}

void HscRewriteChannels(HscPlayer& p) {
  if (p.module == nullptr) return;
  for (int c = 0; c < kChannelCount; ++c) {
    WriteInstrumentRegisters(p, c, Record(p, p.channels[c].instrument));
    WriteCarrierLevel(p, c);
    WriteModulatorLevel(p, c);
  }
}

}  // namespace hsc
