// SPDX-License-Identifier: GPL-2.0-or-later
// One fuzzing run: plays arbitrary bytes as a module for a bounded number of
// ticks, straight through the player's register writes (no chip), and checks
// every write. Shared by the gtest over random modules and the libFuzzer
// target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "hsc/hsc_player.h"

namespace hsc_fuzz {

inline constexpr int kTicksPerRun = 1500;
// A libFuzzer run: eight patterns at the start speed, sixteen at the fastest,
// short enough for thousands of runs a second; depth in the order list comes
// from the start index.
inline constexpr int kFuzzInputTicks = 512;
// A module without a whole pattern plays 128 silent ticks per order entry:
// long enough for the order index to run through all its 256 values.
inline constexpr int kTicksWithoutPatterns = 256 * 128 + 100;
// Start-up, an instrument change on all nine channels and pitch for each.
inline constexpr int kMaxWritesPerTick = 9 * (12 + 1 + 2 + 2);

inline constexpr uint8_t kRegLevel = 0x40;
inline constexpr uint8_t kRegKeyBlock = 0xB0;
inline constexpr uint8_t kKeyOnBit = 0x20;
inline constexpr uint8_t kCarrierSlotStep = 3;

// OPL2 registers this player writes: the three switches, per channel
// A0h-A8h, B0h-B8h, C0h-C8h, and per operator slot 00h-15h without the
// holes at 06h, 07h, 0Eh, 0Fh in the five operator groups.
inline bool IsPlayerRegister(uint8_t reg) {
  if (reg == 0x01 || reg == 0x08 || reg == 0xBD) return true;
  uint8_t group = reg & 0xF0;
  if (group == 0xA0 || group == 0xB0 || group == 0xC0) return (reg & 0x0F) <= 8;
  bool operator_group = (reg >= 0x20 && reg <= 0x95) || (reg >= 0xE0 && reg <= 0xF5);
  if (!operator_group) return false;
  uint8_t slot = (reg & 0x1F);
  return slot <= 0x15 && (slot & 0x07) <= 5;
}

// A carrier's level register: 40h + slot, the carriers being slots 3-5 of
// each group of eight.
inline bool IsCarrierLevel(uint8_t reg) {
  uint8_t slot = reg - kRegLevel;
  return reg >= kRegLevel && slot <= 0x15 && (slot & 0x07) >= kCarrierSlotStep &&
         (slot & 0x07) <= 5;
}

struct FuzzSink {
  int writes_this_tick = 0;
  bool faded_out = false;  // the attenuation has reached the quietest level
  uint8_t registers[256] = {};
  std::string fault;  // empty while all is well

  static void Write(void* self, uint8_t reg, uint8_t value) {
    auto* s = static_cast<FuzzSink*>(self);
    s->registers[reg] = value;
    if (!s->fault.empty()) return;
    if (!IsPlayerRegister(reg)) s->fault = "write to register " + std::to_string(reg);
    if (++s->writes_this_tick > kMaxWritesPerTick) s->fault = "too many writes in one tick";
    if (s->faded_out && IsCarrierLevel(reg) && (value & hsc::kMaxTotalLevel) != hsc::kMaxTotalLevel)
      s->fault = "a carrier made audible after the fade ended";
  }
  static void Loop(void*) {}
};

struct RunSettings {
  int ticks = kTicksPerRun;
  // The tick at which the fade starts (it then takes kFadeSteps ticks, one
  // step a tick, as the music kit's fade does); at or past `ticks`: none.
  int fade_tick = kTicksPerRun;
  // Where in the order list the run starts. Every index is one a module can
  // reach (a list without markers walks through all 256), so a short run can
  // start where a long one would arrive.
  uint8_t start_order_index = 0;
};

// After HscSilence: every channel keyed off, both its operators at the
// quietest level.
inline std::string SilenceFault(const FuzzSink& sink) {
  for (int c = 0; c < hsc::kChannelCount; ++c) {
    uint8_t slot = hsc::HscSlotOffset(c);
    if (sink.registers[kRegKeyBlock + c] & kKeyOnBit)
      return "channel " + std::to_string(c) + " still keyed on after silence";
    if ((sink.registers[kRegLevel + slot] & hsc::kMaxTotalLevel) != hsc::kMaxTotalLevel ||
        (sink.registers[kRegLevel + slot + kCarrierSlotStep] & hsc::kMaxTotalLevel) !=
            hsc::kMaxTotalLevel)
      return "channel " + std::to_string(c) + " still audible after silence";
  }
  return "";
}

// Plays `module` (which the caller holds in a buffer of exactly `size`
// bytes, so that a sanitizer sees any read past it). Returns the first fault.
inline std::string PlayArbitraryModule(const uint8_t* module, size_t size, RunSettings run) {
  hsc::HscPlayer player{};
  FuzzSink sink;
  bool started = hsc::HscStart(player, module, size, FuzzSink::Write, FuzzSink::Loop, &sink);
  if (started != (module != nullptr && size >= hsc::kHscMinModuleBytes))
    return "start refused a playable module or took an unplayable one";
  if (!started) return sink.fault;
  player.order_index = run.start_order_index;
  int fade_step = 0;
  for (int tick = 1; tick <= run.ticks && sink.fault.empty(); ++tick) {
    sink.writes_this_tick = 0;
    if (tick >= run.fade_tick && fade_step < hsc::kFadeSteps) {
      ++fade_step;
      hsc::HscSetAttenuation(player, hsc::HscFadeAttenuation(fade_step));
      sink.faded_out = hsc::HscFadeAttenuation(fade_step) == hsc::kMaxTotalLevel;
    }
    hsc::HscTick(player);
  }
  if (!sink.fault.empty()) return sink.fault;
  sink.writes_this_tick = 0;
  hsc::HscSilence(player);
  return sink.fault.empty() ? SilenceFault(sink) : sink.fault;
}

// The fuzz input: the fade's start tick (2 bytes, little-endian, modulo
// kFuzzInputTicks + 2; kFuzzInputTicks + 1 for none), how many zero bytes follow
// the module (2 bytes), the start order index (1 byte), then the module's
// first bytes. The module is copied into a block of exactly its size and
// played for kFuzzInputTicks.
inline constexpr size_t kInputHeaderBytes = 5;

inline std::string PlayFuzzInput(const uint8_t* data, size_t size) {
  uint8_t header[kInputHeaderBytes] = {};
  size_t header_bytes = size < kInputHeaderBytes ? size : kInputHeaderBytes;
  if (header_bytes) std::memcpy(header, data, header_bytes);
  data += header_bytes;
  size -= header_bytes;
  RunSettings run;
  run.ticks = kFuzzInputTicks;
  run.fade_tick = (header[0] | header[1] << 8) % (kFuzzInputTicks + 2);
  size_t zero_tail = header[2] | header[3] << 8;
  run.start_order_index = header[4];
  size_t module_size = size + zero_tail;
  auto module = std::make_unique<uint8_t[]>(module_size);  // zero-filled
  if (size) std::memcpy(module.get(), data, size);
  return PlayArbitraryModule(module.get(), module_size, run);
}

}  // namespace hsc_fuzz
