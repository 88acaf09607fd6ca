// SPDX-License-Identifier: GPL-2.0-or-later
// The chip written plainly, one sample at a time, operator by operator, in
// the order the chip works within a sample: the model the fast path must
// match sample for sample and state for state. Not built into the program.
#pragma once

#include <cstddef>
#include <cstdint>

namespace opl_reference {

inline constexpr int kOplRateHz = 49'716;  // 3,579,545 Hz / 72
inline constexpr int kOplChannels = 9;
inline constexpr int kOplOperators = 18;

// One operator's running state; its settings stay in the register file.
struct OplOperator {
  uint32_t phase;     // 20 bits; the top 10 index one waveform cycle
  uint16_t envelope;  // attenuation, 0 (loud) .. 511 (silent), 0.1875 dB a step
  uint8_t envelope_stage;
  bool key;        // its channel's B0h key bit, or in rhythm mode its drum's BDh bit
  bool key_edge;   // a rising edge of `key` since the last sample
  int16_t output;  // the latest sample, +4084 .. -4085
};

struct OplChannel {
  int16_t feedback_history[2];  // the modulator's last two outputs
  bool key_on;                  // B0h bit 5 as last written
  bool note_select;             // NOTE-SEL as it stood at the channel's last pitch write
};

struct Opl2 {
  uint8_t registers[256];
  OplOperator operators[kOplOperators];  // in slot order: 00h-05h, 08h-0Dh, 10h-15h
  OplChannel channels[kOplChannels];
  uint32_t sample_count;  // drives both LFOs and the envelope generator
  uint32_t noise;         // the noise generator, a 23-bit shift register
  uint8_t tremolo;        // the tremolo's attenuation for the next sample
};

// Silences the chip and clears every register, as at power-on.
void Reset(Opl2& chip);
// Writes one register; it takes effect at the next sample.
void WriteRegister(Opl2& chip, uint8_t reg, uint8_t value);
// Renders `count` mono samples at kOplRateHz.
void Generate(Opl2& chip, int16_t* out, size_t count);

}  // namespace opl_reference
