// SPDX-License-Identifier: GPL-2.0-or-later
// A software YM3812 (OPL2) as an AdLib card carries it. All state is one
// struct that the caller owns; no I/O, no allocation; two chips can run side
// by side.
//
// Modelled: nine two-operator melodic channels and rhythm mode (BDh bit 5:
// bass drum, snare, tom-tom, cymbal and hi-hat, with the noise generator),
// the four OPL2 waveforms (behind the wave-select enable of register 01h),
// the log-sin/exponent operator path, the envelope generator with the chip's
// rate counter, key scale rate and level, feedback, both connections, and the
// tremolo and vibrato LFOs. Sample for sample it renders what Nuked OPL3
// 1.7.4 renders on its right channel for the same writes, register 01h aside
// (an OPL3 ignores it). Left out on purpose: the timers and the status port
// (nothing here can read them, so CSM speech mode never fires). The output is
// the chip's nine-channel sum at unit gain (one operator at full level swings
// from +4084 to -4085, its negative half in ones' complement; the rhythm
// channels count twice), clipped to 16 bits.
//
// A listener may leave channels out of the mix (muted_channels): a muted
// channel runs on as before, its envelopes, phases and feedback included, and
// adds nothing to the sum. A channel is one of the chip's nine register
// channels (A0h-A8h, B0h-B8h, C0h-C8h and their two operators); in rhythm
// mode channel 7 (index 6) is the bass drum, channel 8 the hi-hat and snare,
// channel 9 the tom-tom and cymbal, the drums of that channel's operators.
#pragma once

#include <cstddef>
#include <cstdint>

namespace opl {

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
  // NOTE-SEL (08h bit 6) as it stood at the channel's last pitch write: the
  // chip derives the key code for rate scaling when the pitch is written.
  bool note_select;
};

struct Opl2 {
  uint8_t registers[256];
  OplOperator operators[kOplOperators];  // in slot order: 00h-05h, 08h-0Dh, 10h-15h
  OplChannel channels[kOplChannels];
  uint32_t sample_count;  // drives both LFOs and the envelope generator
  uint32_t noise;         // the noise generator, a 23-bit shift register
  uint8_t tremolo;        // the tremolo's attenuation for the next sample, set one sample ahead
  // Not the chip's own: bit n leaves channel index n out of the mix.
  uint16_t muted_channels;
};

// Silences the chip and clears every register, as at power-on, and hears
// every channel again.
void Reset(Opl2& chip);
// Writes one register (index 00h-F5h). A write takes effect at the next
// sample; a rising key-on edge is latched, so a key-off and key-on written
// between two samples still restart the channel's phase and attack.
void WriteRegister(Opl2& chip, uint8_t reg, uint8_t value);
// Renders `count` mono samples at kOplRateHz.
void Generate(Opl2& chip, int16_t* out, size_t count);

}  // namespace opl
