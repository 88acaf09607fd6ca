// SPDX-License-Identifier: GPL-2.0-or-later
// The chip written plainly: see opl2_reference_model.h.
#include "opl2_reference_model.h"

#include <algorithm>

namespace opl_reference {
namespace {

// Register groups; an operator register is base + slot offset (00h-15h, with
// holes at 06h-07h and 0Eh-0Fh).
constexpr uint8_t kTestRegister = 0x01;
constexpr uint8_t kWaveSelectEnableBit = 0x20;
constexpr uint8_t kKeyboardSplitRegister = 0x08;
constexpr uint8_t kNoteSelectBit = 0x40;
constexpr uint8_t kTremoloVibratoRegister = 0x20;  // AM, VIB, EG type, KSR, MULT
constexpr uint8_t kLevelRegister = 0x40;           // KSL, TL
constexpr uint8_t kAttackDecayRegister = 0x60;
constexpr uint8_t kSustainReleaseRegister = 0x80;
constexpr uint8_t kFnumLowRegister = 0xA0;
constexpr uint8_t kKeyBlockRegister = 0xB0;  // key-on, block, F-number bits 9-8
constexpr uint8_t kDepthRhythmRegister = 0xBD;
constexpr uint8_t kFeedbackRegister = 0xC0;  // feedback, connection
constexpr uint8_t kWaveformRegister = 0xE0;

constexpr uint8_t kAmBit = 0x80;
constexpr uint8_t kVibBit = 0x40;
constexpr uint8_t kSustainedEnvelopeBit = 0x20;
constexpr uint8_t kKsrBit = 0x10;
constexpr uint8_t kKeyOnBit = 0x20;
constexpr uint8_t kTremoloDepthBit = 0x80;  // in BDh: 4.8 dB instead of 1 dB
constexpr uint8_t kVibratoDepthBit = 0x40;  // in BDh: 14 cents instead of 7
constexpr uint8_t kAdditiveBit = 0x01;

constexpr int kPhaseFractionBits = 10;  // below the 10-bit waveform index
constexpr int kWaveIndexMask = 0x3FF;
constexpr int kHalfCycleBit = 0x200;
constexpr int kQuarterCycleBit = 0x100;
constexpr int kQuarterIndexMask = 0xFF;
constexpr int kEnvelopeSilent = 511;
constexpr int kAttenuationMax = 0x1FFF;  // log-domain attenuation, 1/256 octave units
constexpr int kLogFractionBits = 8;
constexpr int kExpLeadingOne = 0x400;            // the exponent table's implicit 1.0
constexpr int kEnvelopeToLogShift = 3;           // a 0.1875 dB step is 8/256 of 6.02 dB
constexpr int kTotalLevelToEnvelopeShift = 2;    // 0.75 dB = 4 envelope steps
constexpr int kSustainLevelToEnvelopeShift = 4;  // 3 dB = 16 envelope steps
constexpr int kSustainLevelMax = 31;
constexpr int kInstantAttackRate = 60;
constexpr int kMaxRate = 63;
constexpr int kSamplesPerTremoloStep = 64;
constexpr int kTremoloSteps = 210;  // 3.7 Hz: a triangle of 0..104..0
constexpr int kSamplesPerVibratoStep = 1024;
constexpr int kVibratoSteps = 8;  // 6.07 Hz

enum EnvelopeStage : uint8_t { kAttack, kDecay, kSustain, kRelease };

// Quarter-wave -log2(sin) in 1/256 octave units: round(-log2(sin((i+0.5)pi/512))*256).
constexpr uint16_t kLogSinRom[256] = {
    2137, 1731, 1543, 1419, 1326, 1252, 1190, 1137, 1091, 1050, 1013, 979, 949, 920, 894, 869,
    846,  825,  804,  785,  767,  749,  732,  717,  701,  687,  672,  659, 646, 633, 621, 609,
    598,  587,  576,  566,  556,  546,  536,  527,  518,  509,  501,  492, 484, 476, 468, 461,
    453,  446,  439,  432,  425,  418,  411,  405,  399,  392,  386,  380, 375, 369, 363, 358,
    352,  347,  341,  336,  331,  326,  321,  316,  311,  307,  302,  297, 293, 289, 284, 280,
    276,  271,  267,  263,  259,  255,  251,  248,  244,  240,  236,  233, 229, 226, 222, 219,
    215,  212,  209,  205,  202,  199,  196,  193,  190,  187,  184,  181, 178, 175, 172, 169,
    167,  164,  161,  159,  156,  153,  151,  148,  146,  143,  141,  138, 136, 134, 131, 129,
    127,  125,  122,  120,  118,  116,  114,  112,  110,  108,  106,  104, 102, 100, 98,  96,
    94,   92,   91,   89,   87,   85,   83,   82,   80,   78,   77,   75,  74,  72,  70,  69,
    67,   66,   64,   63,   62,   60,   59,   57,   56,   55,   53,   52,  51,  49,  48,  47,
    46,   45,   43,   42,   41,   40,   39,   38,   37,   36,   35,   34,  33,  32,  31,  30,
    29,   28,   27,   26,   25,   24,   23,   23,   22,   21,   20,   20,  19,  18,  17,  17,
    16,   15,   15,   14,   13,   13,   12,   12,   11,   10,   10,   9,   9,   8,   8,   7,
    7,    7,    6,    6,    5,    5,    5,    4,    4,    4,    3,    3,   3,   2,   2,   2,
    2,    1,    1,    1,    1,    1,    1,    1,    0,    0,    0,    0,   0,   0,   0,   0,
};

// Fractional octave to linear: round(2^(i/256)*1024) - 1024.
constexpr uint16_t kExpRom[256] = {
    0,    3,    6,    8,    11,  14,  17,  20,  22,  25,  28,  31,  34,  37,  40,  42,  45,  48,
    51,   54,   57,   60,   63,  66,  69,  72,  75,  78,  81,  84,  87,  90,  93,  96,  99,  102,
    105,  108,  111,  114,  117, 120, 123, 126, 130, 133, 136, 139, 142, 145, 148, 152, 155, 158,
    161,  164,  168,  171,  174, 177, 181, 184, 187, 190, 194, 197, 200, 204, 207, 210, 214, 217,
    220,  224,  227,  231,  234, 237, 241, 244, 248, 251, 255, 258, 262, 265, 268, 272, 276, 279,
    283,  286,  290,  293,  297, 300, 304, 308, 311, 315, 318, 322, 326, 329, 333, 337, 340, 344,
    348,  352,  355,  359,  363, 367, 370, 374, 378, 382, 385, 389, 393, 397, 401, 405, 409, 412,
    416,  420,  424,  428,  432, 436, 440, 444, 448, 452, 456, 460, 464, 468, 472, 476, 480, 484,
    488,  492,  496,  501,  505, 509, 513, 517, 521, 526, 530, 534, 538, 542, 547, 551, 555, 560,
    564,  568,  572,  577,  581, 585, 590, 594, 599, 603, 607, 612, 616, 621, 625, 630, 634, 639,
    643,  648,  652,  657,  661, 666, 670, 675, 680, 684, 689, 693, 698, 703, 708, 712, 717, 722,
    726,  731,  736,  741,  745, 750, 755, 760, 765, 770, 774, 779, 784, 789, 794, 799, 804, 809,
    814,  819,  824,  829,  834, 839, 844, 849, 854, 859, 864, 869, 874, 880, 885, 890, 895, 900,
    906,  911,  916,  921,  927, 932, 937, 942, 948, 953, 959, 964, 969, 975, 980, 986, 991, 996,
    1002, 1007, 1013, 1018,
};

// MULT register value to frequency multiplier, doubled (1/2, 1, 2, ... 10, 10, 12, 12, 15, 15).
constexpr uint8_t kMultiplierTimesTwo[16] = {1,  2,  4,  6,  8,  10, 12, 14,
                                             16, 18, 20, 20, 24, 24, 30, 30};

// Key scale level by F-number bits 9-6, in 0.75 dB units, before each block
// below 8 takes off its 6 dB (at 6 dB/octave).
constexpr uint8_t kKeyScaleLevelRom[16] = {0,  32, 40, 45, 48, 51, 53, 55,
                                           56, 58, 59, 60, 61, 62, 63, 64};
// KSL field to the right shift of the 6 dB/octave figure: none, 3, 1.5, 6 dB/octave.
constexpr int kKeyScaleLevelShift[4] = {-1, 1, 2, 0};
constexpr int kKeyScaleLevelBlockStep = 32;  // envelope steps per octave at 6 dB/octave

// Which ticks of a group of eight step the envelope, for rate bits 1-0: 4/8 .. 7/8.
constexpr uint8_t kEnvelopeStepPattern[4][8] = {
    {0, 1, 0, 1, 0, 1, 0, 1},
    {0, 1, 0, 1, 1, 1, 0, 1},
    {0, 1, 1, 1, 0, 1, 1, 1},
    {0, 1, 1, 1, 1, 1, 1, 1},
};
constexpr int kFirstMultiStepRateHigh = 12;

constexpr int ModulatorOf(int channel) {
  return (channel / 3) * 6 + channel % 3;
}
constexpr int CarrierOf(int channel) {
  return ModulatorOf(channel) + 3;
}
constexpr int SlotOffsetOf(int op) {
  return (op / 6) * 8 + op % 6;
}

struct ChannelPitch {
  int fnum;   // 10 bits
  int block;  // 3 bits
};

ChannelPitch PitchOf(const Opl2& chip, int channel) {
  const uint8_t high = chip.registers[kKeyBlockRegister + channel];
  return {chip.registers[kFnumLowRegister + channel] | ((high & 0x03) << 8), (high >> 2) & 0x07};
}

// The attenuation the chip adds above the note's key, in envelope steps.
int KeyScaleLevel(const ChannelPitch& pitch, uint8_t level_register) {
  const int shift = kKeyScaleLevelShift[level_register >> 6];
  if (shift < 0) return 0;
  const int level =
      kKeyScaleLevelRom[pitch.fnum >> 6] * 4 - kKeyScaleLevelBlockStep * (8 - pitch.block);
  return level > 0 ? level >> shift : 0;
}

// The key code for rate scaling: block and one F-number bit chosen by NOTE-SEL.
int RateKeyScale(const Opl2& chip, const ChannelPitch& pitch, uint8_t op_register, int channel) {
  const bool note_select = chip.channels[channel].note_select;
  const int fnum_bit = note_select ? (pitch.fnum >> 8) & 1 : (pitch.fnum >> 9) & 1;
  const int key_code = (pitch.block << 1) | fnum_bit;
  return (op_register & kKsrBit) ? key_code : key_code >> 2;
}

int EffectiveRate(int rate_register, int key_scale) {
  if (rate_register == 0) return 0;
  return std::min(kMaxRate, rate_register * 4 + key_scale);
}

// From rate 48 the envelope steps every sample (rates 48-51 on some), by
// these patterns on the sample count.
constexpr uint8_t kRate12Pattern[4][8] = {{1, 0, 1, 0, 1, 0, 1, 0},
                                          {1, 0, 1, 0, 1, 1, 1, 0},
                                          {1, 0, 1, 1, 1, 0, 1, 1},
                                          {1, 0, 1, 1, 1, 1, 1, 1}};
constexpr uint8_t kDoublePattern[4][8] = {{0, 0, 0, 0, 0, 0, 0, 0},
                                          {0, 1, 1, 0, 0, 0, 0, 0},
                                          {0, 1, 1, 0, 0, 1, 1, 0},
                                          {0, 1, 1, 1, 1, 1, 1, 0}};
// Envelope steps on the way to sample `t` for a rate 0..63.
int EnvelopeIncrement(int rate, uint32_t t) {
  if (rate == 0) return 0;
  const int rate_high = rate >> 2;
  const int rate_low = rate & 3;
  if (rate_high < kFirstMultiStepRateHigh) {
    if (!(t & 1)) return 0;  // odd samples only
    const uint32_t clock = t >> 1;
    const int shift = kFirstMultiStepRateHigh - 1 - rate_high;
    if (clock & ((1u << shift) - 1)) return 0;
    return kEnvelopeStepPattern[rate_low][(clock >> shift) & 7];
  }
  if (rate_high == 12) return kRate12Pattern[rate_low][t & 7];
  if (rate_high == 15) return 4;
  return (1 << (rate_high - 13)) * (1 + kDoublePattern[rate_low][t & 7]);
}

void StartAttack(Opl2& chip, int op, int attack_rate) {
  OplOperator& o = chip.operators[op];
  o.phase = 0;
  if (attack_rate >= kInstantAttackRate) {
    o.envelope = 0;
    o.envelope_stage = kDecay;
  } else {
    o.envelope_stage = kAttack;
  }
}

void StepEnvelope(Opl2& chip, int op, int channel, const ChannelPitch& pitch) {
  OplOperator& o = chip.operators[op];
  const int slot = SlotOffsetOf(op);
  const uint8_t flags = chip.registers[kTremoloVibratoRegister + slot];
  const uint8_t attack_decay = chip.registers[kAttackDecayRegister + slot];
  const uint8_t sustain_release = chip.registers[kSustainReleaseRegister + slot];
  const int key_scale = RateKeyScale(chip, pitch, flags, channel);
  const uint32_t clock = chip.sample_count + 1;
  int env = o.envelope;
  switch (o.envelope_stage) {
    case kAttack: {
      const int rate = EffectiveRate(attack_decay >> 4, key_scale);
      if (env == 0) {
        o.envelope_stage = kDecay;
      } else {
        const int inc = EnvelopeIncrement(rate, clock);
        env += (~env * inc) >> 3;
      }
      break;
    }
    case kDecay: {
      // SL 15 stands for 93 dB (31 in 3 dB units), not 45 dB.
      const int sl = sustain_release >> 4;
      const int sustain_level = (sl == 0x0F ? kSustainLevelMax : sl)
                                << kSustainLevelToEnvelopeShift;
      if ((env >> 4) >= (sustain_level >> 4)) {
        o.envelope_stage = kSustain;
        break;
      }
      env += EnvelopeIncrement(EffectiveRate(attack_decay & 0x0F, key_scale), clock);
      break;
    }
    case kSustain:
      // A percussive envelope (EG type 0) keeps falling at the release rate.
      if (!(flags & kSustainedEnvelopeBit)) {
        env += EnvelopeIncrement(EffectiveRate(sustain_release & 0x0F, key_scale), clock);
      }
      break;
    case kRelease:
      env += EnvelopeIncrement(EffectiveRate(sustain_release & 0x0F, key_scale), clock);
      break;
  }
  o.envelope = static_cast<uint16_t>(std::min(env, kEnvelopeSilent));
}

// One operator sample from a 10-bit phase (modulation included), waveform and
// total attenuation in envelope steps.
int OperatorSample(int phase, int waveform, int attenuation_steps) {
  phase &= kWaveIndexMask;
  const bool second_half = phase & kHalfCycleBit;
  const bool falling_quarter = phase & kQuarterCycleBit;
  int quarter_index = phase & kQuarterIndexMask;
  if (falling_quarter) quarter_index = kQuarterIndexMask - quarter_index;
  bool negative = false;
  switch (waveform) {
    case 0:  // sine
      negative = second_half;
      break;
    case 1:  // half-sine: the negative half is silent
      if (second_half) return 0;
      break;
    case 2:  // abs-sine
      break;
    default:  // quarter-sine: rising quarters only
      if (falling_quarter) return 0;
      break;
  }
  const int attenuation = std::min(
      kAttenuationMax, kLogSinRom[quarter_index] + (attenuation_steps << kEnvelopeToLogShift));
  // The exponent table holds the fraction; the integer part of the
  // attenuation (whole octaves) is a shift.
  const int magnitude =
      ((kExpRom[~attenuation & 0xFF] | kExpLeadingOne) << 1) >> (attenuation >> kLogFractionBits);
  // The chip negates by inverting the bits (ones' complement): the negative
  // half-wave reaches one step further, and a silent operator still gives -1
  // there. At low levels that step is a good part of the signal.
  return negative ? ~magnitude : magnitude;
}

struct Lfo {
  int tremolo_steps;  // envelope steps added to AM operators
  int vibrato_position;
};

int TremoloFor(const Opl2& chip) {
  const int tremolo_position = ((chip.sample_count + 1) / kSamplesPerTremoloStep) % kTremoloSteps;
  const int triangle =
      tremolo_position < kTremoloSteps / 2 ? tremolo_position : kTremoloSteps - tremolo_position;
  const bool deep_tremolo = chip.registers[kDepthRhythmRegister] & kTremoloDepthBit;
  return deep_tremolo ? triangle >> 2 : triangle >> 4;
}
Lfo LfoAt(const Opl2& chip) {
  return {chip.tremolo,
          static_cast<int>((chip.sample_count / kSamplesPerVibratoStep) % kVibratoSteps)};
}

// The F-number as the phase generator sees it, vibrato applied.
int VibratoFnum(const Opl2& chip, int fnum, int vibrato_position) {
  int range = (fnum >> 7) & 7;
  if ((vibrato_position & 3) == 0) return fnum;
  if (vibrato_position & 1) range >>= 1;
  if (!(chip.registers[kDepthRhythmRegister] & kVibratoDepthBit)) range >>= 1;
  return (vibrato_position & 4) ? fnum - range : fnum + range;
}

// The phase generator: one operator's phase moves on by its step.
void AdvancePhase(Opl2& chip, int op, const ChannelPitch& pitch, const Lfo& lfo) {
  OplOperator& o = chip.operators[op];
  const uint8_t flags = chip.registers[kTremoloVibratoRegister + SlotOffsetOf(op)];
  const int fnum =
      (flags & kVibBit) ? VibratoFnum(chip, pitch.fnum, lfo.vibrato_position) : pitch.fnum;
  const uint32_t base = (static_cast<uint32_t>(fnum) << pitch.block) >> 1;
  const uint32_t step = (flags & 0x0F) ? base * kMultiplierTimesTwo[flags & 0x0F] : (base >> 1) * 2;
  o.phase = (o.phase + step) & ((1u << (kPhaseFractionBits + 10)) - 1);
}

// One operator's output at a 10-bit phase (modulation included).
int OperatorOutput(Opl2& chip, int op, const ChannelPitch& pitch, const Lfo& lfo, int phase) {
  OplOperator& o = chip.operators[op];
  const int slot = SlotOffsetOf(op);
  const uint8_t flags = chip.registers[kTremoloVibratoRegister + slot];
  const uint8_t level = chip.registers[kLevelRegister + slot];
  const bool wave_select = chip.registers[kTestRegister] & kWaveSelectEnableBit;
  const int waveform = wave_select ? chip.registers[kWaveformRegister + slot] & 0x03 : 0;
  int attenuation = o.envelope + ((level & 0x3F) << kTotalLevelToEnvelopeShift) +
                    KeyScaleLevel(pitch, level) + ((flags & kAmBit) ? lfo.tremolo_steps : 0);
  attenuation = std::min(attenuation, kEnvelopeSilent);
  const int sample = OperatorSample(phase, waveform, attenuation);
  o.output = static_cast<int16_t>(sample);
  return sample;
}

int PhaseIndex(const Opl2& chip, int op) {
  return static_cast<int>(chip.operators[op].phase >> kPhaseFractionBits);
}

int RunPair(Opl2& chip, int channel, const ChannelPitch& pitch, const Lfo& lfo) {
  OplChannel& ch = chip.channels[channel];
  const int mod = ModulatorOf(channel);
  const int car = CarrierOf(channel);
  const uint8_t connection = chip.registers[kFeedbackRegister + channel];
  const int feedback = (connection >> 1) & 0x07;
  const int feedback_phase =
      feedback ? (ch.feedback_history[0] + ch.feedback_history[1]) >> (9 - feedback) : 0;
  const int mod_out = OperatorOutput(chip, mod, pitch, lfo, PhaseIndex(chip, mod) + feedback_phase);
  ch.feedback_history[0] = ch.feedback_history[1];
  ch.feedback_history[1] = static_cast<int16_t>(mod_out);
  if (connection & kAdditiveBit) {
    return mod_out + OperatorOutput(chip, car, pitch, lfo, PhaseIndex(chip, car));
  }
  return OperatorOutput(chip, car, pitch, lfo, PhaseIndex(chip, car) + mod_out);
}

void PushFeedback(OplChannel& ch, int out) {
  ch.feedback_history[0] = ch.feedback_history[1];
  ch.feedback_history[1] = static_cast<int16_t>(out);
}

constexpr int kHiHat = 13, kSnare = 16, kTom = 14, kCymbal = 17;

int RhythmChannel(Opl2& chip, int channel, const ChannelPitch& pitch, const Lfo& lfo,
                  int cymbal_before) {
  const int noise = chip.noise & 1;
  const int hh = PhaseIndex(chip, kHiHat);
  const int cy = PhaseIndex(chip, kCymbal);
  auto bit = [](int v, int n) { return (v >> n) & 1; };
  auto rm_of = [&](int h, int y) {
    return (bit(h, 2) ^ bit(h, 7)) | bit(h, 3) | (bit(y, 3) ^ bit(y, 5));
  };
  // The hi-hat is computed before the cymbal's phase moves on.
  const int rm = rm_of(hh, cymbal_before);
  const int rm_cy = rm_of(hh, cy);
  if (channel == 6) {
    const ChannelPitch& p = pitch;
    OplChannel& ch = chip.channels[6];
    const int mod = ModulatorOf(6), car = CarrierOf(6);
    const uint8_t connection = chip.registers[kFeedbackRegister + 6];
    const int feedback = (connection >> 1) & 0x07;
    const int feedback_phase =
        feedback ? (ch.feedback_history[0] + ch.feedback_history[1]) >> (9 - feedback) : 0;
    const int mod_out = OperatorOutput(chip, mod, p, lfo, PhaseIndex(chip, mod) + feedback_phase);
    ch.feedback_history[0] = ch.feedback_history[1];
    ch.feedback_history[1] = static_cast<int16_t>(mod_out);
    const int car_out = OperatorOutput(
        chip, car, p, lfo, PhaseIndex(chip, car) + ((connection & kAdditiveBit) ? 0 : mod_out));
    return 2 * car_out;
  }
  if (channel == 7) {
    const int hh_phase = (rm << 9) | ((rm ^ noise) ? 0xD0 : 0x34);
    const int sd_phase = (bit(hh, 8) << 9) | ((bit(hh, 8) ^ noise ^ 1) << 8);
    const int hh_out = OperatorOutput(chip, kHiHat, pitch, lfo, hh_phase);
    PushFeedback(chip.channels[7], hh_out);
    return 2 * (hh_out + OperatorOutput(chip, kSnare, pitch, lfo, sd_phase));
  }
  const int cy_phase = (rm_cy << 9) | 0x100;
  const int tt_out = OperatorOutput(chip, kTom, pitch, lfo, PhaseIndex(chip, kTom));
  PushFeedback(chip.channels[8], tt_out);
  return 2 * (tt_out + OperatorOutput(chip, kCymbal, pitch, lfo, cy_phase));
}

bool RhythmOn(const Opl2& chip) {
  return chip.registers[kDepthRhythmRegister] & 0x20;
}

// The key of each operator: its channel's B0h bit, or in rhythm mode its drum's bit.
bool OperatorKey(const Opl2& chip, int op) {
  const int channel = (op / 6) * 3 + op % 3;
  bool key = chip.channels[channel].key_on;
  if (RhythmOn(chip)) {
    const uint8_t bd = chip.registers[kDepthRhythmRegister];
    switch (op) {
      case 12:
      case 15:
        key |= bd & 0x10;
        break;
      case kSnare:
        key |= bd & 0x08;
        break;
      case kTom:
        key |= bd & 0x04;
        break;
      case kCymbal:
        key |= bd & 0x02;
        break;
      case kHiHat:
        key |= bd & 0x01;
        break;
    }
  }
  return key;
}

void ApplyKeys(Opl2& chip, int channel, const ChannelPitch& pitch) {
  for (int op : {ModulatorOf(channel), CarrierOf(channel)}) {
    OplOperator& o = chip.operators[op];
    if (o.key_edge) {
      const int slot = SlotOffsetOf(op);
      const int key_scale =
          RateKeyScale(chip, pitch, chip.registers[kTremoloVibratoRegister + slot], channel);
      StartAttack(chip, op,
                  EffectiveRate(chip.registers[kAttackDecayRegister + slot] >> 4, key_scale));
      o.key_edge = false;
    }
    if (!o.key) o.envelope_stage = kRelease;
  }
}

void UpdateKeys(Opl2& chip) {
  for (int op = 0; op < kOplOperators; ++op) {
    OplOperator& o = chip.operators[op];
    const bool key = OperatorKey(chip, op);
    // Latched, so a key-off and key-on between two samples still retrigger.
    if (key && !o.key) o.key_edge = true;
    o.key = key;
  }
}

}  // namespace

void Reset(Opl2& chip) {
  chip = Opl2{};
  chip.noise = 0x306600;
  for (OplOperator& o : chip.operators) {
    o.envelope = kEnvelopeSilent;
    o.envelope_stage = kRelease;
  }
}

void WriteRegister(Opl2& chip, uint8_t reg, uint8_t value) {
  for (uint8_t base : {kFnumLowRegister, kKeyBlockRegister}) {
    if (reg >= base && reg < base + kOplChannels) {
      chip.channels[reg - base].note_select =
          chip.registers[kKeyboardSplitRegister] & kNoteSelectBit;
    }
  }
  if (reg >= kKeyBlockRegister && reg < kKeyBlockRegister + kOplChannels) {
    chip.channels[reg - kKeyBlockRegister].key_on = value & kKeyOnBit;
  }
  chip.registers[reg] = value;
  UpdateKeys(chip);
}

void Generate(Opl2& chip, int16_t* out, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const Lfo lfo = LfoAt(chip);
    ChannelPitch pitch[kOplChannels];
    for (int channel = 0; channel < kOplChannels; ++channel) {
      pitch[channel] = PitchOf(chip, channel);
      ApplyKeys(chip, channel, pitch[channel]);
    }
    // The hi-hat takes the cymbal's phase before it moves on.
    const int cymbal_before = PhaseIndex(chip, kCymbal);
    for (int channel = 0; channel < kOplChannels; ++channel) {
      AdvancePhase(chip, ModulatorOf(channel), pitch[channel], lfo);
      AdvancePhase(chip, CarrierOf(channel), pitch[channel], lfo);
    }
    int mix = 0;
    const bool rhythm = RhythmOn(chip);
    for (int channel = 0; channel < kOplChannels; ++channel) {
      mix += (rhythm && channel >= 6)
                 ? RhythmChannel(chip, channel, pitch[channel], lfo, cymbal_before)
                 : RunPair(chip, channel, pitch[channel], lfo);
    }
    for (int channel = 0; channel < kOplChannels; ++channel) {
      StepEnvelope(chip, ModulatorOf(channel), channel, pitch[channel]);
      StepEnvelope(chip, CarrierOf(channel), channel, pitch[channel]);
    }
    out[i] = static_cast<int16_t>(std::clamp(mix, -32768, 32767));
    chip.tremolo = static_cast<uint8_t>(TremoloFor(chip));
    // The noise generator: a 23-bit shift register.
    if (chip.noise & 1) chip.noise ^= 0x800302;
    chip.noise >>= 1;
    ++chip.sample_count;
  }
}

}  // namespace opl_reference
