// Today's synthesizer, verbatim: see opl2_reference_model.h.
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
// From rate 48 the envelope moves every tick, by 1, 2, 4 or 8 steps; rate bits
// 1-0 add that much again on 0/8 .. 6/8 of the ticks.
constexpr uint8_t kFastEnvelopeExtraPattern[4][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 1, 0, 0, 0, 1},
    {0, 1, 0, 1, 0, 1, 0, 1},
    {0, 1, 1, 1, 0, 1, 1, 1},
};
constexpr int kFirstMultiStepRateHigh = 12;
constexpr int kFastestRateHigh = 15;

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
int RateKeyScale(const Opl2& chip, const ChannelPitch& pitch, uint8_t op_register) {
  const bool note_select = chip.registers[kKeyboardSplitRegister] & kNoteSelectBit;
  const int fnum_bit = note_select ? (pitch.fnum >> 8) & 1 : (pitch.fnum >> 9) & 1;
  const int key_code = (pitch.block << 1) | fnum_bit;
  return (op_register & kKsrBit) ? key_code : key_code >> 2;
}

int EffectiveRate(int rate_register, int key_scale) {
  if (rate_register == 0) return 0;
  return std::min(kMaxRate, rate_register * 4 + key_scale);
}

// Envelope steps this tick for a rate 0..63, from the chip's shared counter.
// The counter runs free from reset, so where a note's steps fall depends on
// when it is keyed: keyed a little later, the same note can meet its sustain
// level up to one step period (20 ms at rate 12) earlier or later.
int EnvelopeIncrement(int rate, uint32_t clock) {
  if (rate == 0) return 0;
  const int rate_high = rate >> 2;
  const int rate_low = rate & 3;
  if (rate_high < kFirstMultiStepRateHigh) {
    const int shift = kFirstMultiStepRateHigh - 1 - rate_high;
    if (clock & ((1u << shift) - 1)) return 0;
    return kEnvelopeStepPattern[rate_low][(clock >> shift) & 7];
  }
  if (rate_high >= kFastestRateHigh) return 1 << (kFastestRateHigh - kFirstMultiStepRateHigh);
  const int base = 1 << (rate_high - kFirstMultiStepRateHigh);
  return base * (1 + kFastEnvelopeExtraPattern[rate_low][clock & 7]);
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

void StepEnvelope(Opl2& chip, int op, const ChannelPitch& pitch) {
  OplOperator& o = chip.operators[op];
  const int slot = SlotOffsetOf(op);
  const uint8_t flags = chip.registers[kTremoloVibratoRegister + slot];
  const uint8_t attack_decay = chip.registers[kAttackDecayRegister + slot];
  const uint8_t sustain_release = chip.registers[kSustainReleaseRegister + slot];
  const int key_scale = RateKeyScale(chip, pitch, flags);
  const uint32_t clock = chip.envelope_clock;
  int env = o.envelope;
  switch (o.envelope_stage) {
    case kAttack: {
      const int rate = EffectiveRate(attack_decay >> 4, key_scale);
      if (rate >= kInstantAttackRate) {
        env = 0;
      } else {
        // The chip approaches full level exponentially: each step takes 1/8 of
        // the remaining attenuation, rounded up.
        const int inc = EnvelopeIncrement(rate, clock);
        env += (~env * inc) >> 3;
      }
      if (env <= 0) {
        env = 0;
        o.envelope_stage = kDecay;
      }
      break;
    }
    case kDecay: {
      // SL 15 stands for 93 dB (31 in 3 dB units), not 45 dB.
      const int sl = sustain_release >> 4;
      const int sustain_level = (sl == 0x0F ? kSustainLevelMax : sl)
                                << kSustainLevelToEnvelopeShift;
      if (env >= sustain_level) {
        o.envelope_stage = kSustain;
        break;
      }
      env += EnvelopeIncrement(EffectiveRate(attack_decay & 0x0F, key_scale), clock);
      if (env >= sustain_level) o.envelope_stage = kSustain;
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

Lfo LfoAt(const Opl2& chip) {
  const int tremolo_position = (chip.sample_count / kSamplesPerTremoloStep) % kTremoloSteps;
  const int triangle = tremolo_position < kTremoloSteps / 2 ? tremolo_position
                                                            : kTremoloSteps - 1 - tremolo_position;
  const bool deep_tremolo = chip.registers[kDepthRhythmRegister] & kTremoloDepthBit;
  return {deep_tremolo ? triangle >> 2 : triangle >> 4,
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

// Runs one operator for one sample: output from the current phase, then the
// phase advances.
int RunOperator(Opl2& chip, int op, const ChannelPitch& pitch, const Lfo& lfo, int modulation) {
  OplOperator& o = chip.operators[op];
  const int slot = SlotOffsetOf(op);
  const uint8_t flags = chip.registers[kTremoloVibratoRegister + slot];
  const uint8_t level = chip.registers[kLevelRegister + slot];
  const bool wave_select = chip.registers[kTestRegister] & kWaveSelectEnableBit;
  const int waveform = wave_select ? chip.registers[kWaveformRegister + slot] & 0x03 : 0;

  int attenuation = o.envelope + ((level & 0x3F) << kTotalLevelToEnvelopeShift) +
                    KeyScaleLevel(pitch, level) + ((flags & kAmBit) ? lfo.tremolo_steps : 0);
  attenuation = std::min(attenuation, kEnvelopeSilent);
  const int sample = OperatorSample(static_cast<int>(o.phase >> kPhaseFractionBits) + modulation,
                                    waveform, attenuation);
  o.output = static_cast<int16_t>(sample);

  const int fnum =
      (flags & kVibBit) ? VibratoFnum(chip, pitch.fnum, lfo.vibrato_position) : pitch.fnum;
  const uint32_t step =
      ((static_cast<uint32_t>(fnum) << pitch.block) >> 1) * kMultiplierTimesTwo[flags & 0x0F];
  o.phase = (o.phase + step) & ((1u << (kPhaseFractionBits + 10)) - 1);
  return sample;
}

int RunChannel(Opl2& chip, int channel, const Lfo& lfo, bool envelope_tick) {
  OplChannel& ch = chip.channels[channel];
  const ChannelPitch pitch = PitchOf(chip, channel);
  const int mod = ModulatorOf(channel);
  const int car = CarrierOf(channel);

  if (ch.key_on_edge) {
    for (int op : {mod, car}) {
      const int slot = SlotOffsetOf(op);
      const int key_scale =
          RateKeyScale(chip, pitch, chip.registers[kTremoloVibratoRegister + slot]);
      StartAttack(chip, op,
                  EffectiveRate(chip.registers[kAttackDecayRegister + slot] >> 4, key_scale));
    }
    ch.key_on_edge = false;
  }
  // A released channel keeps running: its phases go on, and so does the
  // negative zero of its silent operators.
  if (!ch.key_on) {
    chip.operators[mod].envelope_stage = kRelease;
    chip.operators[car].envelope_stage = kRelease;
  }

  const uint8_t connection = chip.registers[kFeedbackRegister + channel];
  const int feedback = (connection >> 1) & 0x07;
  const int feedback_phase =
      feedback ? (ch.feedback_history[0] + ch.feedback_history[1]) >> (9 - feedback) : 0;
  const int mod_out = RunOperator(chip, mod, pitch, lfo, feedback_phase);
  ch.feedback_history[0] = ch.feedback_history[1];
  ch.feedback_history[1] = static_cast<int16_t>(mod_out);

  int out;
  if (connection & kAdditiveBit) {
    out = mod_out + RunOperator(chip, car, pitch, lfo, 0);
  } else {
    out = RunOperator(chip, car, pitch, lfo, mod_out);
  }
  if (envelope_tick) {
    StepEnvelope(chip, mod, pitch);
    StepEnvelope(chip, car, pitch);
  }
  return out;
}

}  // namespace

void Reset(Opl2& chip) {
  chip = Opl2{};
  for (OplOperator& o : chip.operators) {
    o.envelope = kEnvelopeSilent;
    o.envelope_stage = kRelease;
  }
}

void WriteRegister(Opl2& chip, uint8_t reg, uint8_t value) {
  if (reg >= kKeyBlockRegister && reg < kKeyBlockRegister + kOplChannels) {
    OplChannel& ch = chip.channels[reg - kKeyBlockRegister];
    const bool key_on = value & kKeyOnBit;
    // Latched, so a key-off and key-on between two samples still retrigger.
    if (key_on && !ch.key_on) ch.key_on_edge = true;
    ch.key_on = key_on;
  }
  chip.registers[reg] = value;
}

void Generate(Opl2& chip, int16_t* out, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const Lfo lfo = LfoAt(chip);
    // The envelope generator runs at half the sample rate.
    const bool envelope_tick = chip.sample_count & 1;
    int mix = 0;
    for (int channel = 0; channel < kOplChannels; ++channel) {
      mix += RunChannel(chip, channel, lfo, envelope_tick);
    }
    out[i] = static_cast<int16_t>(std::clamp(mix, -32768, 32767));
    if (envelope_tick) ++chip.envelope_clock;
    ++chip.sample_count;
  }
}

}  // namespace opl_reference
