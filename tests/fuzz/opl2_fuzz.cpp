// SPDX-License-Identifier: GPL-2.0-or-later
// The synthesizer under arbitrary register writes and timing. Two chips take
// the same writes: one renders as the input says, the other one sample a call
// after starting from a scrambled struct; their samples and states must agree
// (a write takes effect at the next sample, whatever the calls). Every
// operator stays within the chip's ranges, and until a key-on the chip is
// silent. The input's first 4 bytes set the sample count the chips start
// from: every count is one a chip reaches, and so a short run meets the LFOs
// and the envelope generator's counter at any point of their cycles.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz_targets.h"
#include "opl2/opl2.h"

namespace fuzz {
namespace {

// Inputs run up to 2048 samples (41 ms): enough for attacks and fast decays,
// short enough for hundreds of runs a second.
constexpr size_t kMostSamplesPerInput = 2048;
constexpr size_t kStartCountBytes = 4;
constexpr uint8_t kFirstRenderCommand = 0xF6;  // past the last register
constexpr uint8_t kKeyBlockRegister = 0xB0;
constexpr uint8_t kKeyOnBit = 0x20;
constexpr int kOperatorHighest = 4084;
constexpr int kOperatorLowest = -4085;
constexpr int kEnvelopeSilent = 511;
constexpr uint8_t kLastEnvelopeStage = 3;  // attack, decay, sustain, release
constexpr uint32_t kPhaseLimit = 1u << 20;
constexpr uint8_t kRhythmRegister = 0xBD;
constexpr uint8_t kRhythmBit = 0x20;
constexpr uint8_t kDrumKeyBits = 0x1F;
// Never keyed, each operator gives 0 or the ones' complement -1; in rhythm
// mode its three channels count twice, and five of their operators are heard.
constexpr int kSilentLowest = -2 * opl::kOplChannels - 4;

bool IsKeyOn(uint8_t reg, uint8_t value) {
  if (reg == kRhythmRegister) return (value & kRhythmBit) && (value & kDrumKeyBits);
  return reg >= kKeyBlockRegister && reg < kKeyBlockRegister + opl::kOplChannels &&
         (value & kKeyOnBit);
}

std::string StateFault(const opl::Opl2& chip, uint32_t start_count, uint32_t samples) {
  if (chip.sample_count - start_count != samples)
    return "sample count differs from the samples rendered";
  for (int i = 0; i < opl::kOplOperators; ++i) {
    const opl::OplOperator& o = chip.operators[i];
    if (o.output < kOperatorLowest || o.output > kOperatorHighest)
      return "operator " + std::to_string(i) + " output " + std::to_string(o.output);
    if (o.envelope > kEnvelopeSilent) return "operator " + std::to_string(i) + " envelope";
    if (o.envelope_stage > kLastEnvelopeStage) return "operator " + std::to_string(i) + " stage";
    if (o.phase >= kPhaseLimit) return "operator " + std::to_string(i) + " phase";
  }
  for (int c = 0; c < opl::kOplChannels; ++c)
    for (int16_t h : chip.channels[c].feedback_history)
      if (h < kOperatorLowest || h > kOperatorHighest)
        return "channel " + std::to_string(c) + " feedback history";
  return "";
}

bool SameState(const opl::Opl2& a, const opl::Opl2& b) {
  if (std::memcmp(a.registers, b.registers, sizeof a.registers) != 0) return false;
  for (int i = 0; i < opl::kOplOperators; ++i) {
    const opl::OplOperator& x = a.operators[i];
    const opl::OplOperator& y = b.operators[i];
    if (x.phase != y.phase || x.envelope != y.envelope || x.envelope_stage != y.envelope_stage ||
        x.output != y.output)
      return false;
  }
  for (int c = 0; c < opl::kOplChannels; ++c) {
    const opl::OplChannel& x = a.channels[c];
    const opl::OplChannel& y = b.channels[c];
    if (x.feedback_history[0] != y.feedback_history[0] ||
        x.feedback_history[1] != y.feedback_history[1] || x.key_on != y.key_on ||
        x.note_select != y.note_select)
      return false;
  }
  for (int i = 0; i < opl::kOplOperators; ++i) {
    const opl::OplOperator& x = a.operators[i];
    const opl::OplOperator& y = b.operators[i];
    if (x.key != y.key || x.key_edge != y.key_edge) return false;
  }
  return a.sample_count == b.sample_count && a.noise == b.noise && a.tremolo == b.tremolo;
}

}  // namespace

std::string Opl2OneInput(const uint8_t* data, size_t size) {
  uint32_t start_count = 0;
  if (size >= kStartCountBytes) {
    start_count = data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24;
    data += kStartCountBytes;
    size -= kStartCountBytes;
  }
  opl::Opl2 chip;
  opl::Reset(chip);
  opl::Opl2 twin;
  std::memset(static_cast<void*>(&twin), 0xA5, sizeof twin);
  opl::Reset(twin);
  for (opl::Opl2* c : {&chip, &twin}) c->sample_count = start_count;

  std::vector<int16_t> samples;
  std::vector<int16_t> twin_samples;
  samples.reserve(kMostSamplesPerInput);
  twin_samples.reserve(kMostSamplesPerInput);
  bool keyed = false;
  for (size_t at = 0; at + 1 < size && samples.size() < kMostSamplesPerInput; at += 2) {
    const uint8_t reg = data[at];
    const uint8_t value = data[at + 1];
    if (reg < kFirstRenderCommand) {
      opl::WriteRegister(chip, reg, value);
      opl::WriteRegister(twin, reg, value);
      keyed = keyed || IsKeyOn(reg, value);
      continue;
    }
    const size_t wanted = static_cast<size_t>(value + 1) << (reg - kFirstRenderCommand);
    const size_t count = std::min(wanted, kMostSamplesPerInput - samples.size());
    const size_t first = samples.size();
    samples.resize(first + count);
    twin_samples.resize(first + count);
    opl::Generate(chip, samples.data() + first, count);
    for (size_t i = first; i < first + count; ++i) opl::Generate(twin, &twin_samples[i], 1);
    if (!keyed)
      for (size_t i = first; i < first + count; ++i)
        if (samples[i] < kSilentLowest || samples[i] > 0)
          return "sound before any key-on: " + std::to_string(samples[i]);
    std::string fault = StateFault(chip, start_count, static_cast<uint32_t>(samples.size()));
    if (!fault.empty()) return fault;
  }
  if (samples != twin_samples) return "samples depend on how the rendering was split";
  if (!SameState(chip, twin)) return "state depends on how the rendering was split";
  return "";
}

}  // namespace fuzz
