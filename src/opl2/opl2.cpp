// SPDX-License-Identifier: GPL-2.0-or-later
// The YM3812 model: register decoding, the phase and envelope generators, the
// log-sin/exponent operator path, rhythm mode and the nine-channel mix.
// Between two register writes nothing but time changes, so Generate decodes
// the registers once per call and renders channel by channel, in spans over
// which the LFOs hold still; a channel that has fallen silent costs next to
// nothing. In rhythm mode its three channels render sample by sample.
//
// Within one sample the chip works in this order: keys that went on restart
// their operators; every phase moves on by its step and is then read; the
// operators give their outputs; and the envelopes step for the next sample,
// from the registers as they stand, before any write that follows.
#include "opl2/opl2.h"

#include <algorithm>
#include <cstdint>

#include "opl2/opl2_tables.h"

namespace opl {
namespace {

using namespace tables;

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

constexpr int kPhaseFractionBits = 10;           // below the 10-bit waveform index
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

// Below rate 48 the envelope steps on odd samples only, every 2^n-th of them,
// on these of each group of eight, by rate bits 1-0: 4/8 .. 7/8.
constexpr uint8_t kEnvelopeStepPattern[4][8] = {
    {0, 1, 0, 1, 0, 1, 0, 1},
    {0, 1, 0, 1, 1, 1, 0, 1},
    {0, 1, 1, 1, 0, 1, 1, 1},
    {0, 1, 1, 1, 1, 1, 1, 1},
};
// Rates 48-51 step by one on these samples of each eight (by sample count);
// rates 52-59 step by 1 or 2 (52-55), 2 or 4 (56-59) every sample, the larger
// on these samples; rates 60-63 by 4 every sample.
constexpr uint8_t kRate48Pattern[4][8] = {
    {1, 0, 1, 0, 1, 0, 1, 0},
    {1, 0, 1, 0, 1, 1, 1, 0},
    {1, 0, 1, 1, 1, 0, 1, 1},
    {1, 0, 1, 1, 1, 1, 1, 1},
};
constexpr uint8_t kDoubleStepPattern[4][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 1, 1, 0, 0, 0, 0, 0},
    {0, 1, 1, 0, 0, 1, 1, 0},
    {0, 1, 1, 1, 1, 1, 1, 0},
};
constexpr int kFirstFastRateHigh = 12;  // rates 48 and up
constexpr int kFastestRateHigh = 15;
constexpr int kFastestStep = 4;

// Rhythm mode: BDh bit 5, and the drums' key bits beside it.
constexpr uint8_t kRhythmBit = 0x20;
constexpr uint8_t kBassDrumKey = 0x10;
constexpr uint8_t kSnareKey = 0x08;
constexpr uint8_t kTomKey = 0x04;
constexpr uint8_t kCymbalKey = 0x02;
constexpr uint8_t kHiHatKey = 0x01;
constexpr int kBassDrumChannel = 6;
constexpr int kFirstRhythmChannel = 6;
constexpr int kHiHatOp = 13;   // channel 7's modulator
constexpr int kSnareOp = 16;   // channel 7's carrier
constexpr int kTomOp = 14;     // channel 8's modulator
constexpr int kCymbalOp = 17;  // channel 8's carrier
// The hi-hat's and snare's phases, made from bits of the hi-hat's and
// cymbal's phase generators and the noise.
constexpr int kHiHatPhaseNoisy = 0xD0;
constexpr int kHiHatPhaseQuiet = 0x34;
constexpr int kCymbalPhaseLow = 0x100;

// The noise generator's state at power-on, and the bits it feeds back.
constexpr uint32_t kNoiseAtReset = 0x306600;
constexpr uint32_t kNoiseFeedback = 0x400181;
constexpr int kNoiseBits = 23;

constexpr uint32_t NoiseStep(uint32_t noise) {
  return (noise >> 1) ^ ((noise & 1) ? kNoiseFeedback : 0);
}

// The noise generator is linear, so 2^k steps of it are a matrix; held by
// columns, the image of each bit.
struct NoiseJumps {
  uint32_t column[32][kNoiseBits];
};
constexpr uint32_t ApplyJump(const uint32_t* column, uint32_t noise) {
  uint32_t out = 0;
  for (int b = 0; b < kNoiseBits; ++b) out ^= (noise >> b & 1) ? column[b] : 0;
  return out;
}
constexpr NoiseJumps BuildNoiseJumps() {
  NoiseJumps j{};
  for (int b = 0; b < kNoiseBits; ++b) j.column[0][b] = NoiseStep(1u << b);
  for (int k = 1; k < 32; ++k) {
    for (int b = 0; b < kNoiseBits; ++b)
      j.column[k][b] = ApplyJump(j.column[k - 1], j.column[k - 1][b]);
  }
  return j;
}
constexpr NoiseJumps kNoiseJumps = BuildNoiseJumps();

uint32_t NoiseAfter(uint32_t noise, uint32_t steps) {
  for (int k = 0; steps; ++k, steps >>= 1) {
    if (steps & 1) noise = ApplyJump(kNoiseJumps.column[k], noise);
  }
  return noise;
}

constexpr int ModulatorOf(int channel) {
  return (channel / 3) * 6 + channel % 3;
}
constexpr int CarrierOf(int channel) {
  return ModulatorOf(channel) + 3;
}
constexpr int SlotOffsetOf(int op) {
  return (op / 6) * 8 + op % 6;
}

constexpr uint32_t kPhaseMask = (1u << (kPhaseFractionBits + 10)) - 1;
// Both LFOs step on multiples of this many samples, so they hold still within
// a span that starts on one.
constexpr int kSpanSamples = kSamplesPerTremoloStep;
static_assert(kSamplesPerVibratoStep % kSpanSamples == 0);
constexpr int kChunkSamples = 512;  // mixed in 32 bits before clipping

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

// The key code for rate scaling: block and one F-number bit, chosen by
// NOTE-SEL as it stood at the channel's last pitch write.
int RateKeyScale(const OplChannel& channel, const ChannelPitch& pitch, uint8_t op_register) {
  const int fnum_bit = channel.note_select ? (pitch.fnum >> 8) & 1 : (pitch.fnum >> 9) & 1;
  const int key_code = (pitch.block << 1) | fnum_bit;
  return (op_register & kKsrBit) ? key_code : key_code >> 2;
}

int EffectiveRate(int rate_register, int key_scale) {
  if (rate_register == 0) return 0;
  return std::min(kMaxRate, rate_register * 4 + key_scale);
}

// The slow rates' step period, as a mask of the odd samples' count.
uint32_t SlowRateMask(int rate_high) {
  return (1u << (kFirstFastRateHigh - 1 - rate_high)) - 1;
}

// Envelope steps for a rate 0..63 on the way to sample `at`. The chip's
// counter runs free from reset, so where a note's steps fall depends on when
// it is keyed: keyed a little later, the same note can meet its sustain level
// up to one step period (20 ms at rate 12) earlier or later.
int EnvelopeIncrement(int rate, uint32_t at) {
  if (rate == 0) return 0;
  const int rate_high = rate >> 2;
  const int rate_low = rate & 3;
  if (rate_high < kFirstFastRateHigh) {
    if (!(at & 1)) return 0;
    const uint32_t tick = at >> 1;
    if (tick & SlowRateMask(rate_high)) return 0;
    return kEnvelopeStepPattern[rate_low][(tick >> (kFirstFastRateHigh - 1 - rate_high)) & 7];
  }
  if (rate_high == kFirstFastRateHigh) return kRate48Pattern[rate_low][at & 7];
  if (rate_high == kFastestRateHigh) return kFastestStep;
  return (1 << (rate_high - kFirstFastRateHigh - 1)) * (1 + kDoubleStepPattern[rate_low][at & 7]);
}

// An operator's registers decoded for the length of one Generate call.
struct OperatorPlan {
  const uint16_t* wave_log;  // its waveform's row of kWaveLog
  int sign_mask;             // -1 for the sine, whose second half is negative
  int level_steps;           // total level and key scale level, in envelope steps
  bool tremolo;
  uint32_t phase_step[kVibratoSteps];  // by vibrato position
  int rate[4];                         // by envelope stage; 0 where the level holds
  int sustain_level;                   // in envelope steps
};

struct ChannelPlan {
  OperatorPlan op[2];  // modulator, carrier
  int feedback_shift;  // of the modulator's last two outputs summed
  int feedback_mask;   // 0 without feedback
  bool additive;
};

// The F-number as the phase generator sees it, vibrato applied.
int VibratoFnum(const Opl2& chip, int fnum, int vibrato_position) {
  int range = (fnum >> 7) & 7;
  if ((vibrato_position & 3) == 0) return fnum;
  if (vibrato_position & 1) range >>= 1;
  if (!(chip.registers[kDepthRhythmRegister] & kVibratoDepthBit)) range >>= 1;
  return (vibrato_position & 4) ? fnum - range : fnum + range;
}

// The phase step in 1/1024 of the waveform index. MULT 0 halves the step,
// dropping the bit that falls below it.
uint32_t PhaseStep(int fnum, int block, int mult) {
  const uint32_t base = (static_cast<uint32_t>(fnum) << block) >> 1;
  return mult == 0 ? (base >> 1) * 2 : base * kMultiplierTimesTwo[mult];
}

OperatorPlan PlanOperator(const Opl2& chip, int op, int channel, const ChannelPitch& pitch) {
  const int slot = SlotOffsetOf(op);
  const uint8_t flags = chip.registers[kTremoloVibratoRegister + slot];
  const uint8_t level = chip.registers[kLevelRegister + slot];
  const uint8_t attack_decay = chip.registers[kAttackDecayRegister + slot];
  const uint8_t sustain_release = chip.registers[kSustainReleaseRegister + slot];
  const bool wave_select = chip.registers[kTestRegister] & kWaveSelectEnableBit;
  const int waveform = wave_select ? chip.registers[kWaveformRegister + slot] & 0x03 : 0;

  OperatorPlan p;
  p.wave_log = kWaveLog.log[waveform];
  p.sign_mask = waveform == 0 ? -1 : 0;
  p.level_steps = ((level & 0x3F) << kTotalLevelToEnvelopeShift) + KeyScaleLevel(pitch, level);
  p.tremolo = flags & kAmBit;
  for (int position = 0; position < kVibratoSteps; ++position) {
    const int fnum = (flags & kVibBit) ? VibratoFnum(chip, pitch.fnum, position) : pitch.fnum;
    p.phase_step[position] = PhaseStep(fnum, pitch.block, flags & 0x0F);
  }
  const int key_scale = RateKeyScale(chip.channels[channel], pitch, flags);
  const int release_rate = EffectiveRate(sustain_release & 0x0F, key_scale);
  p.rate[kAttack] = EffectiveRate(attack_decay >> 4, key_scale);
  p.rate[kDecay] = EffectiveRate(attack_decay & 0x0F, key_scale);
  // A percussive envelope (EG type 0) keeps falling at the release rate.
  p.rate[kSustain] = (flags & kSustainedEnvelopeBit) ? 0 : release_rate;
  p.rate[kRelease] = release_rate;
  // SL 15 stands for 93 dB (31 in 3 dB units), not 45 dB.
  const int sl = sustain_release >> 4;
  p.sustain_level = (sl == 0x0F ? kSustainLevelMax : sl) << kSustainLevelToEnvelopeShift;
  return p;
}

ChannelPlan PlanChannel(const Opl2& chip, int channel) {
  const ChannelPitch pitch = PitchOf(chip, channel);
  const uint8_t connection = chip.registers[kFeedbackRegister + channel];
  const int feedback = (connection >> 1) & 0x07;
  ChannelPlan plan;
  plan.op[0] = PlanOperator(chip, ModulatorOf(channel), channel, pitch);
  plan.op[1] = PlanOperator(chip, CarrierOf(channel), channel, pitch);
  plan.feedback_shift = 9 - feedback;
  plan.feedback_mask = feedback ? -1 : 0;
  plan.additive = connection & kAdditiveBit;
  return plan;
}

bool RhythmOn(const Opl2& chip) {
  return chip.registers[kDepthRhythmRegister] & kRhythmBit;
}

// An operator's key: its channel's B0h bit, or in rhythm mode its drum's bit.
bool OperatorKey(const Opl2& chip, int op) {
  bool key = chip.channels[(op / 6) * 3 + op % 3].key_on;
  if (!RhythmOn(chip)) return key;
  const uint8_t drums = chip.registers[kDepthRhythmRegister];
  switch (op) {
    case 12:
    case 15:
      return key || (drums & kBassDrumKey);
    case kHiHatOp:
      return key || (drums & kHiHatKey);
    case kTomOp:
      return key || (drums & kTomKey);
    case kSnareOp:
      return key || (drums & kSnareKey);
    case kCymbalOp:
      return key || (drums & kCymbalKey);
    default:
      return key;
  }
}

// A key that went on since the last sample restarts its operator's phase and
// attack; an operator whose key is off is in its release.
void ApplyKeys(Opl2& chip, int channel, const ChannelPlan& plan) {
  const int ops[2] = {ModulatorOf(channel), CarrierOf(channel)};
  for (int i = 0; i < 2; ++i) {
    OplOperator& o = chip.operators[ops[i]];
    if (o.key_edge) {
      o.phase = 0;
      if (plan.op[i].rate[kAttack] >= kInstantAttackRate) {
        o.envelope = 0;
        o.envelope_stage = kDecay;
      } else {
        o.envelope_stage = kAttack;
      }
      o.key_edge = false;
    }
    // A released operator keeps running: its phase goes on, and so does the
    // negative zero of a silent sine.
    if (!o.key) o.envelope_stage = kRelease;
  }
}

// An operator's running state, held in locals while a span renders.
struct Voice {
  uint32_t phase;
  int envelope;
  int stage;
  int output;
};

// The envelope's step on the way to sample `at`. The attack ends, and the
// decay meets the sustain level, at the step after the level gets there.
void StepEnvelope(Voice& v, const OperatorPlan& p, uint32_t at) {
  int env = v.envelope;
  switch (v.stage) {
    case kAttack:
      if (env == 0) {
        v.stage = kDecay;
      } else {
        // The chip approaches full level exponentially: each step takes 1/8 of
        // the remaining attenuation, rounded up (from 8 steps at a time, 4/8).
        env += (~env * EnvelopeIncrement(p.rate[kAttack], at)) >> 3;
      }
      break;
    case kDecay:
      if (env >= p.sustain_level) {
        v.stage = kSustain;
      } else {
        env += EnvelopeIncrement(p.rate[kDecay], at);
      }
      break;
    default:
      env += EnvelopeIncrement(p.rate[v.stage], at);
      break;
  }
  v.envelope = std::min(env, kEnvelopeSilent);
}

// A stretch of samples over which the LFOs hold still.
struct Span {
  int first;  // index in the chunk
  int count;
  uint32_t sample_count;  // the chip's count at the first sample
  int tremolo_steps;      // envelope steps added to AM operators
  int vibrato_position;
};

// An operator whose level cannot move off silence: fully attenuated, in a
// stage that only falls or holds.
bool IsQuiet(const Voice& v, const OperatorPlan& p) {
  if (v.envelope != kEnvelopeSilent) return false;
  return v.stage == kRelease || v.stage == kSustain || (v.stage == kAttack && p.rate[kAttack] == 0);
}

constexpr uint32_t kNever = UINT32_MAX;

// Samples from `at` until the first one whose envelope step may change the
// operator's envelope or stage; kNever when none can. The steps before it
// leave the envelope as it is, so they need not be run.
uint32_t SamplesToEnvelopeChange(const Voice& v, const OperatorPlan& p, uint32_t at) {
  int rate;
  switch (v.stage) {
    case kAttack:
      if (v.envelope == 0) return 0;
      rate = p.rate[kAttack];
      break;
    case kDecay:
      if (v.envelope >= p.sustain_level) return 0;
      rate = p.rate[kDecay];
      break;
    default:
      if (v.envelope == kEnvelopeSilent) return kNever;
      rate = p.rate[v.stage];
      break;
  }
  if (rate == 0) return kNever;
  const int rate_high = rate >> 2;
  if (rate_high >= kFirstFastRateHigh) return 0;
  // Slower rates step only on odd samples whose half is a multiple of a
  // power of two.
  const uint32_t mask = SlowRateMask(rate_high);
  const uint32_t tick = ((at >> 1) + mask) & ~mask;
  return 2 * tick + 1 - at;
}

// One channel as the mixing loop sees it over a span.
struct Lane {
  const ChannelPlan* plan;
  const uint16_t* wave_m;
  const uint16_t* wave_c;
  int feedback_shift;
  int feedback_mask;
  int fm_mask;        // -1 when the modulator bends the carrier's phase
  int additive_mask;  // -1 when the modulator is heard as well
  uint32_t step_m;
  uint32_t step_c;
  int level_m;  // total level, key scale level and tremolo, in envelope steps
  int level_c;
  Voice* m;
  Voice* c;
  OplChannel* channel;
};

uint32_t SampleAt(const Span& s, int index) {
  return s.sample_count + static_cast<uint32_t>(index - s.first);
}

constexpr int64_t kNoChange = INT32_MAX;  // far past any span's end

// The sample (index in the chunk) before which the lane's next envelope step
// that may change anything is made, looking from sample `index` on.
int64_t NextEnvelopeChange(const Lane& lane, const Span& s, int index) {
  const uint32_t at = SampleAt(s, index);
  const uint32_t samples = std::min(SamplesToEnvelopeChange(*lane.m, lane.plan->op[0], at),
                                    SamplesToEnvelopeChange(*lane.c, lane.plan->op[1], at));
  if (samples == kNever) return kNoChange;
  return index + static_cast<int64_t>(samples);
}

// Attenuations in the log-sin table's units.
int AttenuationOf(const Voice& v, int level) {
  return std::min(v.envelope + level, kEnvelopeSilent) << kEnvelopeToLogShift;
}

// One operator sample from a 10-bit phase (modulation included) and an
// attenuation in the log-sin table's units.
[[gnu::always_inline]] inline int LogOperatorSample(const uint16_t* wave_log, int phase,
                                                    int attenuation) {
  return kSample.sample[wave_log[phase & kWaveIndexMask] + attenuation];
}

// Renders kLanes channels side by side over a span at full precision: the
// phases advance, outputs come from the new phases, and the envelopes step
// where they may change; between those steps, the attenuations are
// constants. A channel's modulator feeds back on its own last outputs, a
// chain of dependent steps from one sample to the next; several channels in
// one loop let the processor work on their chains at once.
template <int kLanes>
[[gnu::always_inline]] inline void RenderLanes(const Lane* lanes, const Span& s, int32_t* mix) {
  uint32_t phase_m[kLanes];
  uint32_t phase_c[kLanes];
  int h0[kLanes];
  int h1[kLanes];
  int mod_out[kLanes];
  int car_out[kLanes];
  int attenuation_m[kLanes];
  int attenuation_c[kLanes];
  int64_t change_at[kLanes];
  for (int l = 0; l < kLanes; ++l) {
    const Lane& lane = lanes[l];
    phase_m[l] = lane.m->phase;
    phase_c[l] = lane.c->phase;
    h0[l] = lane.channel->feedback_history[0];
    h1[l] = lane.channel->feedback_history[1];
    mod_out[l] = lane.m->output;
    car_out[l] = lane.c->output;
    attenuation_m[l] = AttenuationOf(*lane.m, lane.level_m);
    attenuation_c[l] = AttenuationOf(*lane.c, lane.level_c);
    // The step on the way to the span's first sample was made before it.
    change_at[l] = NextEnvelopeChange(lane, s, s.first + 1);
  }
  const int span_end = s.first + s.count;
  int i = s.first;
  while (i < span_end) {
    int64_t stop = span_end;
    for (int l = 0; l < kLanes; ++l) stop = std::min(stop, change_at[l]);
    for (; i < stop; ++i) {
      int sum = 0;
#pragma GCC unroll 4
      for (int l = 0; l < kLanes; ++l) {
        const Lane& lane = lanes[l];
        const int feedback_phase = ((h0[l] + h1[l]) >> lane.feedback_shift) & lane.feedback_mask;
        phase_m[l] = (phase_m[l] + lane.step_m) & kPhaseMask;
        mod_out[l] = LogOperatorSample(
            lane.wave_m, static_cast<int>(phase_m[l] >> kPhaseFractionBits) + feedback_phase,
            attenuation_m[l]);
        h0[l] = h1[l];
        h1[l] = mod_out[l];
        phase_c[l] = (phase_c[l] + lane.step_c) & kPhaseMask;
        car_out[l] = LogOperatorSample(
            lane.wave_c,
            static_cast<int>(phase_c[l] >> kPhaseFractionBits) + (mod_out[l] & lane.fm_mask),
            attenuation_c[l]);
        sum += car_out[l] + (mod_out[l] & lane.additive_mask);
      }
      mix[i] += sum;
    }
    // The steps on the way to sample i, the span's end included.
    for (int l = 0; l < kLanes; ++l) {
      if (change_at[l] != i) continue;
      const Lane& lane = lanes[l];
      const uint32_t at = SampleAt(s, i);
      StepEnvelope(*lane.m, lane.plan->op[0], at);
      StepEnvelope(*lane.c, lane.plan->op[1], at);
      attenuation_m[l] = AttenuationOf(*lane.m, lane.level_m);
      attenuation_c[l] = AttenuationOf(*lane.c, lane.level_c);
      change_at[l] = i < span_end ? NextEnvelopeChange(lane, s, i + 1) : kNoChange;
    }
  }
  for (int l = 0; l < kLanes; ++l) {
    const Lane& lane = lanes[l];
    lane.m->phase = phase_m[l];
    lane.c->phase = phase_c[l];
    lane.channel->feedback_history[0] = static_cast<int16_t>(h0[l]);
    lane.channel->feedback_history[1] = static_cast<int16_t>(h1[l]);
    lane.m->output = mod_out[l];
    lane.c->output = car_out[l];
  }
}

// Lanes in threes, then the two or one left.
[[gnu::always_inline]] inline void RenderAllLanes(const Lane* lanes, int count, const Span& s,
                                                  int32_t* mix) {
  int l = 0;
  for (; l + 3 <= count; l += 3) RenderLanes<3>(lanes + l, s, mix);
  if (count - l == 2) RenderLanes<2>(lanes + l, s, mix);
  if (count - l == 1) RenderLanes<1>(lanes + l, s, mix);
}

Lane LaneOf(const ChannelPlan& plan, const Span& s, Voice& m, Voice& c, OplChannel& ch) {
  const OperatorPlan& pm = plan.op[0];
  const OperatorPlan& pc = plan.op[1];
  return {&plan,
          pm.wave_log,
          pc.wave_log,
          plan.feedback_shift,
          plan.feedback_mask,
          plan.additive ? 0 : -1,
          plan.additive ? -1 : 0,
          pm.phase_step[s.vibrato_position],
          pc.phase_step[s.vibrato_position],
          pm.level_steps + (pm.tremolo ? s.tremolo_steps : 0),
          pc.level_steps + (pc.tremolo ? s.tremolo_steps : 0),
          &m,
          &c,
          &ch};
}

// The same span for a channel whose operators are both quiet: each sample is
// 0 or the sine's negative zero, so only the signs of the phases matter, and
// the envelopes stay where they are.
[[gnu::always_inline]] inline void RenderQuietSpan(const ChannelPlan& plan, const Span& s, Voice& m,
                                                   Voice& c, OplChannel& ch, int32_t* mix) {
  const OperatorPlan& pm = plan.op[0];
  const OperatorPlan& pc = plan.op[1];
  const uint32_t step_m = pm.phase_step[s.vibrato_position];
  const uint32_t step_c = pc.phase_step[s.vibrato_position];
  if ((pm.sign_mask | pc.sign_mask) == 0) {
    // Nothing but positive zeros.
    m.phase = (m.phase + step_m * static_cast<uint32_t>(s.count)) & kPhaseMask;
    c.phase = (c.phase + step_c * static_cast<uint32_t>(s.count)) & kPhaseMask;
    ch.feedback_history[0] = s.count >= 2 ? 0 : ch.feedback_history[1];
    ch.feedback_history[1] = 0;
    m.output = 0;
    c.output = 0;
    return;
  }
  int h0 = ch.feedback_history[0];
  int h1 = ch.feedback_history[1];
  int mod_out = m.output;
  int car_out = c.output;
  for (int i = 0; i < s.count; ++i) {
    const int feedback_phase = ((h0 + h1) >> plan.feedback_shift) & plan.feedback_mask;
    m.phase = (m.phase + step_m) & kPhaseMask;
    const int mod_phase = static_cast<int>(m.phase >> kPhaseFractionBits) + feedback_phase;
    mod_out = pm.sign_mask & -((mod_phase & kHalfCycleBit) >> 9);
    h0 = h1;
    h1 = mod_out;
    c.phase = (c.phase + step_c) & kPhaseMask;
    const int car_phase =
        static_cast<int>(c.phase >> kPhaseFractionBits) + (plan.additive ? 0 : mod_out);
    car_out = pc.sign_mask & -((car_phase & kHalfCycleBit) >> 9);
    mix[s.first + i] += plan.additive ? mod_out + car_out : car_out;
  }
  ch.feedback_history[0] = static_cast<int16_t>(h0);
  ch.feedback_history[1] = static_cast<int16_t>(h1);
  m.output = mod_out;
  c.output = car_out;
}

Voice VoiceOf(const OplOperator& o) {
  return {o.phase, o.envelope, o.envelope_stage, o.output};
}

void StoreVoice(const Voice& v, OplOperator& o) {
  o.phase = v.phase;
  o.envelope = static_cast<uint16_t>(v.envelope);
  o.envelope_stage = static_cast<uint8_t>(v.stage);
  o.output = static_cast<int16_t>(v.output);
}

// The tremolo's attenuation at a sample count: a triangle of 0..105..1 over
// 210 steps, scaled to 4.8 dB or 1 dB.
int TremoloAt(const Opl2& chip, uint32_t sample_count) {
  const int position = static_cast<int>((sample_count / kSamplesPerTremoloStep) % kTremoloSteps);
  const int triangle = position < kTremoloSteps / 2 ? position : kTremoloSteps - position;
  const bool deep = chip.registers[kDepthRhythmRegister] & kTremoloDepthBit;
  return deep ? triangle >> 2 : triangle >> 4;
}

// Cuts `count` samples from the chip's current count into spans on the LFOs'
// step boundaries; returns how many. The tremolo is set one sample ahead, from
// the depth before the last writes, so the call's first sample may stand
// alone in a span of its own.
int SplitIntoSpans(const Opl2& chip, uint32_t sample_count, int count, bool call_start,
                   Span* spans) {
  int n = 0;
  for (int first = 0; first < count; ++n) {
    const int until_step = kSpanSamples - static_cast<int>(sample_count % kSpanSamples);
    int length = std::min(count - first, until_step);
    int tremolo = TremoloAt(chip, sample_count);
    if (first == 0 && call_start && chip.tremolo != tremolo) {
      tremolo = chip.tremolo;
      length = 1;
    }
    spans[n] = {first, length, sample_count, tremolo,
                static_cast<int>((sample_count / kSamplesPerVibratoStep) % kVibratoSteps)};
    sample_count += static_cast<uint32_t>(length);
    first += length;
  }
  return n;
}

// Rhythm mode's three channels over a span, sample by sample: the bass drum
// is channel 6's pair; channel 7 sounds the hi-hat and snare, channel 8 the
// tom-tom and cymbal, each a single operator; all at twice the level. The
// hi-hat and tom-tom still feed their channels' feedback history.
[[gnu::always_inline]] inline void RenderRhythmSpan(Opl2& chip, const ChannelPlan* plans,
                                                    const Span& s, Voice* v, int32_t* mix) {
  // Each drum pair's share of the mix, or none for a muted channel.
  auto heard = [&](int channel) { return (chip.muted_channels >> channel) & 1 ? 0 : -1; };
  const int bd_heard = heard(kBassDrumChannel);
  const int hh_sd_heard = heard(kBassDrumChannel + 1);
  const int tt_cy_heard = heard(kBassDrumChannel + 2);
  // v: channel 6's modulator and carrier, then channel 7's, then channel 8's.
  const OperatorPlan* p[6] = {&plans[6].op[0], &plans[6].op[1], &plans[7].op[0],
                              &plans[7].op[1], &plans[8].op[0], &plans[8].op[1]};
  Voice& hh = v[2];
  Voice& sd = v[3];
  Voice& tt = v[4];
  Voice& cy = v[5];
  int attenuation[6];
  auto level = [&](int k) {
    return AttenuationOf(v[k], p[k]->level_steps + (p[k]->tremolo ? s.tremolo_steps : 0));
  };
  for (int k = 0; k < 6; ++k) attenuation[k] = level(k);
  auto bit = [](int value, int n) { return (value >> n) & 1; };
  // The hi-hat's and cymbal's phase bits combined, as both take them.
  auto combined = [&](int h, int c) {
    return (bit(h, 2) ^ bit(h, 7)) | bit(h, 3) | (bit(c, 3) ^ bit(c, 5));
  };
  OplChannel& bd_channel = chip.channels[kBassDrumChannel];
  const ChannelPlan& bd = plans[kBassDrumChannel];
  uint32_t noise = chip.noise;
  for (int i = s.first; i < s.first + s.count; ++i) {
    // The hi-hat takes the cymbal's phase before it moves on.
    const int cymbal_before = static_cast<int>(cy.phase >> kPhaseFractionBits);
    for (int k = 0; k < 6; ++k) {
      v[k].phase = (v[k].phase + p[k]->phase_step[s.vibrato_position]) & kPhaseMask;
    }
    const int feedback_phase =
        ((bd_channel.feedback_history[0] + bd_channel.feedback_history[1]) >> bd.feedback_shift) &
        bd.feedback_mask;
    v[0].output = LogOperatorSample(
        p[0]->wave_log, static_cast<int>(v[0].phase >> kPhaseFractionBits) + feedback_phase,
        attenuation[0]);
    bd_channel.feedback_history[0] = bd_channel.feedback_history[1];
    bd_channel.feedback_history[1] = static_cast<int16_t>(v[0].output);
    v[1].output = LogOperatorSample(
        p[1]->wave_log,
        static_cast<int>(v[1].phase >> kPhaseFractionBits) + (bd.additive ? 0 : v[0].output),
        attenuation[1]);

    const int noise_bit = static_cast<int>(noise & 1);
    const int h = static_cast<int>(hh.phase >> kPhaseFractionBits);
    const int c = static_cast<int>(cy.phase >> kPhaseFractionBits);
    const int hh_bits = combined(h, cymbal_before);
    const int hh_phase =
        (hh_bits << 9) | ((hh_bits ^ noise_bit) ? kHiHatPhaseNoisy : kHiHatPhaseQuiet);
    const int sd_phase = (bit(h, 8) << 9) | ((bit(h, 8) ^ noise_bit ^ 1) << 8);
    const int cy_phase = (combined(h, c) << 9) | kCymbalPhaseLow;
    hh.output = LogOperatorSample(p[2]->wave_log, hh_phase, attenuation[2]);
    sd.output = LogOperatorSample(p[3]->wave_log, sd_phase, attenuation[3]);
    tt.output = LogOperatorSample(p[4]->wave_log, static_cast<int>(tt.phase >> kPhaseFractionBits),
                                  attenuation[4]);
    cy.output = LogOperatorSample(p[5]->wave_log, cy_phase, attenuation[5]);
    for (int ch : {7, 8}) {
      OplChannel& channel = chip.channels[ch];
      channel.feedback_history[0] = channel.feedback_history[1];
      channel.feedback_history[1] = static_cast<int16_t>(ch == 7 ? hh.output : tt.output);
    }
    mix[i] += 2 * ((v[1].output & bd_heard) + ((hh.output + sd.output) & hh_sd_heard) +
                   ((tt.output + cy.output) & tt_cy_heard));

    const uint32_t next = SampleAt(s, i + 1);
    for (int k = 0; k < 6; ++k) {
      StepEnvelope(v[k], *p[k], next);
      attenuation[k] = level(k);
    }
    noise = NoiseStep(noise);
  }
  chip.noise = noise;
}

}  // namespace

void Reset(Opl2& chip) {
  chip = Opl2{};
  chip.noise = kNoiseAtReset;
  for (OplOperator& o : chip.operators) {
    o.envelope = kEnvelopeSilent;
    o.envelope_stage = kRelease;
  }
}

void WriteRegister(Opl2& chip, uint8_t reg, uint8_t value) {
  chip.registers[reg] = value;
  const bool pitch_low = reg >= kFnumLowRegister && reg < kFnumLowRegister + kOplChannels;
  const bool pitch_high = reg >= kKeyBlockRegister && reg < kKeyBlockRegister + kOplChannels;
  if (pitch_low || pitch_high) {
    OplChannel& ch = chip.channels[reg & 0x0F];
    ch.note_select = chip.registers[kKeyboardSplitRegister] & kNoteSelectBit;
    if (pitch_high) ch.key_on = value & kKeyOnBit;
  }
  if (pitch_high || reg == kDepthRhythmRegister) {
    for (int op = 0; op < kOplOperators; ++op) {
      OplOperator& o = chip.operators[op];
      const bool key = OperatorKey(chip, op);
      // Latched, so a key-off and key-on between two samples still retrigger.
      if (key && !o.key) o.key_edge = true;
      o.key = key;
    }
  }
}

namespace {

// The mix of `count` samples. A muted channel renders into a sum of its own
// that nobody hears, so that its state runs on; one build of the loop serves
// both (the page carries the chip twice, and a second build cost it 2 KB).
void GenerateMix(Opl2& chip, int16_t* out, size_t count) {
  const bool muting = chip.muted_channels != 0;
  ChannelPlan plans[kOplChannels];
  for (int channel = 0; channel < kOplChannels; ++channel) {
    plans[channel] = PlanChannel(chip, channel);
    ApplyKeys(chip, channel, plans[channel]);
  }
  const bool rhythm = RhythmOn(chip);
  const int melodic_channels = rhythm ? kFirstRhythmChannel : kOplChannels;
  constexpr int kMaxSpans = kChunkSamples / kSpanSamples + 2;
  Span spans[kMaxSpans];
  int32_t mix[kChunkSamples];
  int32_t unheard[kChunkSamples];
  Voice voices[kOplChannels][2];
  bool call_start = true;
  while (count > 0) {
    const int n = static_cast<int>(std::min<size_t>(count, kChunkSamples));
    const int span_count = SplitIntoSpans(chip, chip.sample_count, n, call_start, spans);
    call_start = false;
    std::fill_n(mix, n, 0);
    if (muting) std::fill_n(unheard, n, 0);
    for (int channel = 0; channel < kOplChannels; ++channel) {
      voices[channel][0] = VoiceOf(chip.operators[ModulatorOf(channel)]);
      voices[channel][1] = VoiceOf(chip.operators[CarrierOf(channel)]);
    }
    for (int i = 0; i < span_count; ++i) {
      const Span& s = spans[i];
      Lane lanes[kOplChannels];
      int lane_count = 0;
      Lane muted_lanes[kOplChannels];
      int muted_count = 0;
      for (int channel = 0; channel < melodic_channels; ++channel) {
        const ChannelPlan& plan = plans[channel];
        Voice& m = voices[channel][0];
        Voice& c = voices[channel][1];
        OplChannel& ch = chip.channels[channel];
        const bool muted = (chip.muted_channels >> channel) & 1;
        if (IsQuiet(m, plan.op[0]) && IsQuiet(c, plan.op[1])) {
          RenderQuietSpan(plan, s, m, c, ch, muted ? unheard : mix);
        } else if (muted) {
          muted_lanes[muted_count++] = LaneOf(plan, s, m, c, ch);
        } else {
          lanes[lane_count++] = LaneOf(plan, s, m, c, ch);
        }
      }
      // The heard lanes into the mix, then the muted ones into their own sum:
      // one call of the inlined loop for both keeps one copy of it.
      const Lane* groups[2] = {lanes, muted_lanes};
      const int group_counts[2] = {lane_count, muted_count};
      int32_t* sums[2] = {mix, unheard};
      for (int g = 0; g < (muted_count > 0 ? 2 : 1); ++g)
        RenderAllLanes(groups[g], group_counts[g], s, sums[g]);
      if (rhythm) RenderRhythmSpan(chip, plans, s, voices[kFirstRhythmChannel], mix);
    }
    if (!rhythm) chip.noise = NoiseAfter(chip.noise, static_cast<uint32_t>(n));
    for (int channel = 0; channel < kOplChannels; ++channel) {
      StoreVoice(voices[channel][0], chip.operators[ModulatorOf(channel)]);
      StoreVoice(voices[channel][1], chip.operators[CarrierOf(channel)]);
    }
    for (int i = 0; i < n; ++i) out[i] = static_cast<int16_t>(std::clamp(mix[i], -32768, 32767));
    chip.sample_count += static_cast<uint32_t>(n);
    out += n;
    count -= static_cast<size_t>(n);
  }
}

}  // namespace

void Generate(Opl2& chip, int16_t* out, size_t count) {
  if (count == 0) return;
  GenerateMix(chip, out, count);
  chip.tremolo = static_cast<uint8_t>(TremoloAt(chip, chip.sample_count));
}

}  // namespace opl
