// The YM3812 model: register decoding, the phase and envelope generators, the
// log-sin/exponent operator path and the nine-channel mix. Between two register
// writes nothing but time changes, so Generate decodes the registers once per
// call and renders channel by channel, in spans over which the LFOs hold still;
// a channel that has fallen silent costs next to nothing.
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

OperatorPlan PlanOperator(const Opl2& chip, int op, const ChannelPitch& pitch) {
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
    p.phase_step[position] =
        ((static_cast<uint32_t>(fnum) << pitch.block) >> 1) * kMultiplierTimesTwo[flags & 0x0F];
  }
  const int key_scale = RateKeyScale(chip, pitch, flags);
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
  plan.op[0] = PlanOperator(chip, ModulatorOf(channel), pitch);
  plan.op[1] = PlanOperator(chip, CarrierOf(channel), pitch);
  plan.feedback_shift = 9 - feedback;
  plan.feedback_mask = feedback ? -1 : 0;
  plan.additive = connection & kAdditiveBit;
  return plan;
}

// A key-on since the last sample restarts both operators' phase and attack;
// a released channel's operators are in their release.
void ApplyKey(Opl2& chip, int channel, const ChannelPlan& plan) {
  OplChannel& ch = chip.channels[channel];
  OplOperator* ops[2] = {&chip.operators[ModulatorOf(channel)],
                         &chip.operators[CarrierOf(channel)]};
  if (ch.key_on_edge) {
    for (int i = 0; i < 2; ++i) {
      ops[i]->phase = 0;
      if (plan.op[i].rate[kAttack] >= kInstantAttackRate) {
        ops[i]->envelope = 0;
        ops[i]->envelope_stage = kDecay;
      } else {
        ops[i]->envelope_stage = kAttack;
      }
    }
    ch.key_on_edge = false;
  }
  // A released channel keeps running: its phases go on, and so does the
  // negative zero of its silent operators.
  if (!ch.key_on) {
    for (OplOperator* o : ops) o->envelope_stage = kRelease;
  }
}

// An operator's running state, held in locals while a span renders.
struct Voice {
  uint32_t phase;
  int envelope;
  int stage;
  int output;
};

void StepEnvelope(Voice& v, const OperatorPlan& p, uint32_t clock) {
  int env = v.envelope;
  switch (v.stage) {
    case kAttack: {
      const int rate = p.rate[kAttack];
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
        v.stage = kDecay;
      }
      break;
    }
    case kDecay:
      if (env >= p.sustain_level) {
        v.stage = kSustain;
        break;
      }
      env += EnvelopeIncrement(p.rate[kDecay], clock);
      if (env >= p.sustain_level) v.stage = kSustain;
      break;
    default:
      env += EnvelopeIncrement(p.rate[v.stage], clock);
      break;
  }
  v.envelope = std::min(env, kEnvelopeSilent);
}

// A stretch of samples over which the LFOs hold still.
struct Span {
  int first;  // index in the chunk
  int count;
  uint32_t sample_count;  // the chip's count at the first sample
  uint32_t envelope_clock;
  int tremolo_steps;  // envelope steps added to AM operators
  int vibrato_position;
};

// An operator whose level cannot move off silence: fully attenuated, in a
// stage that only falls or holds.
bool IsQuiet(const Voice& v, const OperatorPlan& p) {
  if (v.envelope != kEnvelopeSilent) return false;
  return v.stage == kRelease || v.stage == kSustain || (v.stage == kAttack && p.rate[kAttack] == 0);
}

constexpr uint32_t kNever = UINT32_MAX;

// Envelope ticks from `clock` until the first one that may change the
// operator's envelope or stage; kNever when none can. Ticks before it leave
// the envelope as it is, so they need not be run.
uint32_t TicksToEnvelopeChange(const Voice& v, const OperatorPlan& p, uint32_t clock) {
  int rate;
  switch (v.stage) {
    case kAttack:
      if (v.envelope == 0) return 0;  // done at the next tick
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
  if (rate_high >= kFirstMultiStepRateHigh || rate >= kInstantAttackRate) return 0;
  // Slower rates step only on ticks that are multiples of a power of two.
  const uint32_t period_mask = (1u << (kFirstMultiStepRateHigh - 1 - rate_high)) - 1;
  return (0u - clock) & period_mask;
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

// The envelope clock at sample `index` of the span: it moves after every odd
// sample of the chip's count.
uint32_t ClockAt(const Span& s, int index) {
  const uint64_t at =
      static_cast<uint64_t>(s.sample_count) + static_cast<uint64_t>(index - s.first);
  return s.envelope_clock + static_cast<uint32_t>((at >> 1) - (s.sample_count >> 1));
}

bool IsEnvelopeTick(const Span& s, int index) {
  return (s.sample_count + static_cast<uint32_t>(index - s.first)) & 1;
}

constexpr int64_t kNoChange = INT32_MAX;  // far past any span's end

// The sample (index in the chunk) of the lane's next envelope tick that may
// change anything, looking from sample `index` on.
int64_t NextEnvelopeChange(const Lane& lane, const Span& s, int index) {
  const uint32_t clock = ClockAt(s, index);
  const uint32_t ticks = std::min(TicksToEnvelopeChange(*lane.m, lane.plan->op[0], clock),
                                  TicksToEnvelopeChange(*lane.c, lane.plan->op[1], clock));
  if (ticks == kNever) return kNoChange;
  return index + (IsEnvelopeTick(s, index) ? 0 : 1) + 2 * static_cast<int64_t>(ticks);
}

// Attenuations in the log-sin table's units.
int AttenuationOf(const Voice& v, int level) {
  return std::min(v.envelope + level, kEnvelopeSilent) << kEnvelopeToLogShift;
}

// One operator sample from a 10-bit phase (modulation included) and an
// attenuation in the log-sin table's units.
inline int LogOperatorSample(const uint16_t* wave_log, int phase, int attenuation) {
  return kSample.sample[wave_log[phase & kWaveIndexMask] + attenuation];
}

// Renders kLanes channels side by side over a span at full precision:
// outputs from the current phases, the phases advance, and the envelopes step
// on every other sample; between the ticks that can move an envelope, the
// attenuations are constants. A channel's modulator feeds back on its own
// last outputs, a chain of dependent steps from one sample to the next;
// several channels in one loop let the processor work on their chains at once.
template <int kLanes>
void RenderLanes(const Lane* lanes, const Span& s, int32_t* mix) {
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
    change_at[l] = NextEnvelopeChange(lane, s, s.first);
  }
  const int span_end = s.first + s.count;
  int i = s.first;
  while (i < span_end) {
    int64_t stop = span_end;
    for (int l = 0; l < kLanes; ++l) stop = std::min(stop, change_at[l] + 1);
    for (; i < stop; ++i) {
      int sum = 0;
#pragma GCC unroll 4
      for (int l = 0; l < kLanes; ++l) {
        const Lane& lane = lanes[l];
        const int feedback_phase = ((h0[l] + h1[l]) >> lane.feedback_shift) & lane.feedback_mask;
        mod_out[l] = LogOperatorSample(
            lane.wave_m, static_cast<int>(phase_m[l] >> kPhaseFractionBits) + feedback_phase,
            attenuation_m[l]);
        phase_m[l] = (phase_m[l] + lane.step_m) & kPhaseMask;
        h0[l] = h1[l];
        h1[l] = mod_out[l];
        car_out[l] = LogOperatorSample(
            lane.wave_c,
            static_cast<int>(phase_c[l] >> kPhaseFractionBits) + (mod_out[l] & lane.fm_mask),
            attenuation_c[l]);
        phase_c[l] = (phase_c[l] + lane.step_c) & kPhaseMask;
        sum += car_out[l] + (mod_out[l] & lane.additive_mask);
      }
      mix[i] += sum;
    }
    // The ticks that may change an envelope, after that sample's outputs.
    for (int l = 0; l < kLanes; ++l) {
      if (change_at[l] + 1 != i) continue;
      const Lane& lane = lanes[l];
      const uint32_t clock = ClockAt(s, i - 1);
      StepEnvelope(*lane.m, lane.plan->op[0], clock);
      StepEnvelope(*lane.c, lane.plan->op[1], clock);
      attenuation_m[l] = AttenuationOf(*lane.m, lane.level_m);
      attenuation_c[l] = AttenuationOf(*lane.c, lane.level_c);
      change_at[l] = i < span_end ? NextEnvelopeChange(lane, s, i) : kNoChange;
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
void RenderQuietSpan(const ChannelPlan& plan, const Span& s, Voice& m, Voice& c, OplChannel& ch,
                     int32_t* mix) {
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
    const int mod_phase = static_cast<int>(m.phase >> kPhaseFractionBits) + feedback_phase;
    mod_out = pm.sign_mask & -((mod_phase & kHalfCycleBit) >> 9);
    m.phase = (m.phase + step_m) & kPhaseMask;
    h0 = h1;
    h1 = mod_out;
    const int car_phase =
        static_cast<int>(c.phase >> kPhaseFractionBits) + (plan.additive ? 0 : mod_out);
    car_out = pc.sign_mask & -((car_phase & kHalfCycleBit) >> 9);
    c.phase = (c.phase + step_c) & kPhaseMask;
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

// Cuts `count` samples from the chip's current count into spans on the LFOs'
// step boundaries; returns how many.
int SplitIntoSpans(const Opl2& chip, int count, Span* spans) {
  const bool deep_tremolo = chip.registers[kDepthRhythmRegister] & kTremoloDepthBit;
  uint32_t sample_count = chip.sample_count;
  uint32_t clock = chip.envelope_clock;
  int n = 0;
  for (int first = 0; first < count; ++n) {
    const int until_step = kSpanSamples - static_cast<int>(sample_count % kSpanSamples);
    const int length = std::min(count - first, until_step);
    const int tremolo_position =
        static_cast<int>((sample_count / kSamplesPerTremoloStep) % kTremoloSteps);
    const int triangle = tremolo_position < kTremoloSteps / 2
                             ? tremolo_position
                             : kTremoloSteps - 1 - tremolo_position;
    spans[n] = {first,
                length,
                sample_count,
                clock,
                deep_tremolo ? triangle >> 2 : triangle >> 4,
                static_cast<int>((sample_count / kSamplesPerVibratoStep) % kVibratoSteps)};
    // The envelope generator runs at half the sample rate: its clock moves
    // after every odd sample.
    clock += static_cast<uint32_t>(((static_cast<uint64_t>(sample_count) + length) >> 1) -
                                   (sample_count >> 1));
    sample_count += static_cast<uint32_t>(length);
    first += length;
  }
  return n;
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
  if (count == 0) return;
  ChannelPlan plans[kOplChannels];
  for (int channel = 0; channel < kOplChannels; ++channel) {
    plans[channel] = PlanChannel(chip, channel);
    ApplyKey(chip, channel, plans[channel]);
  }
  constexpr int kMaxSpans = kChunkSamples / kSpanSamples + 1;
  Span spans[kMaxSpans];
  int32_t mix[kChunkSamples];
  Voice voices[kOplChannels][2];
  while (count > 0) {
    const int n = static_cast<int>(std::min<size_t>(count, kChunkSamples));
    const int span_count = SplitIntoSpans(chip, n, spans);
    std::fill_n(mix, n, 0);
    for (int channel = 0; channel < kOplChannels; ++channel) {
      voices[channel][0] = VoiceOf(chip.operators[ModulatorOf(channel)]);
      voices[channel][1] = VoiceOf(chip.operators[CarrierOf(channel)]);
    }
    for (int i = 0; i < span_count; ++i) {
      const Span& s = spans[i];
      Lane lanes[kOplChannels];
      int lane_count = 0;
      for (int channel = 0; channel < kOplChannels; ++channel) {
        const ChannelPlan& plan = plans[channel];
        Voice& m = voices[channel][0];
        Voice& c = voices[channel][1];
        OplChannel& ch = chip.channels[channel];
        if (IsQuiet(m, plan.op[0]) && IsQuiet(c, plan.op[1])) {
          RenderQuietSpan(plan, s, m, c, ch, mix);
        } else {
          lanes[lane_count++] = LaneOf(plan, s, m, c, ch);
        }
      }
      int l = 0;
      for (; l + 3 <= lane_count; l += 3) RenderLanes<3>(lanes + l, s, mix);
      if (lane_count - l == 2) RenderLanes<2>(lanes + l, s, mix);
      if (lane_count - l == 1) RenderLanes<1>(lanes + l, s, mix);
    }
    for (int channel = 0; channel < kOplChannels; ++channel) {
      StoreVoice(voices[channel][0], chip.operators[ModulatorOf(channel)]);
      StoreVoice(voices[channel][1], chip.operators[CarrierOf(channel)]);
    }
    for (int i = 0; i < n; ++i) out[i] = static_cast<int16_t>(std::clamp(mix[i], -32768, 32767));
    const Span& last = spans[span_count - 1];
    chip.envelope_clock =
        last.envelope_clock +
        static_cast<uint32_t>(((static_cast<uint64_t>(last.sample_count) + last.count) >> 1) -
                              (last.sample_count >> 1));
    chip.sample_count = last.sample_count + static_cast<uint32_t>(last.count);
    out += n;
    count -= static_cast<size_t>(n);
  }
}

}  // namespace opl
