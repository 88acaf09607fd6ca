// One fuzzing run: plays arbitrary bytes as a module for a while and checks
// that every write goes to a register the player may write. Shared by the
// plain gtest over random modules and the libFuzzer target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "hsc/hsc_player.h"

namespace hsc_fuzz {

inline constexpr int kTicksPerRun = 1500;
// A module without a whole pattern plays 128 silent ticks per order entry:
// long enough for the order index to run through all its 256 values.
inline constexpr int kTicksWithoutPatterns = 256 * 128 + 100;
// Start-up, an instrument change on all nine channels and pitch for each.
inline constexpr int kMaxWritesPerTick = 9 * (12 + 1 + 2 + 2);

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

struct FuzzSink {
  int writes_this_tick = 0;
  std::string fault;  // empty while all is well

  static void Write(void* self, uint8_t reg, uint8_t) {
    auto* s = static_cast<FuzzSink*>(self);
    if (!IsPlayerRegister(reg) && s->fault.empty())
      s->fault = "write to register " + std::to_string(reg);
    if (++s->writes_this_tick > kMaxWritesPerTick && s->fault.empty())
      s->fault = "too many writes in one tick";
  }
  static void Loop(void*) {}
};

// Plays `module` (which the caller holds in a buffer of exactly `size`
// bytes, so that a sanitizer sees any read past it). Returns the first fault.
inline std::string PlayArbitraryModule(const uint8_t* module, size_t size, uint32_t fade_tick) {
  hsc::HscPlayer player{};
  FuzzSink sink;
  bool started = hsc::HscStart(player, module, size, FuzzSink::Write, FuzzSink::Loop, &sink);
  if (started != (module != nullptr && size >= hsc::kHscMinModuleBytes))
    return "start refused a playable module or took an unplayable one";
  if (!started) return sink.fault;
  int ticks =
      size < hsc::kPatternsOffset + hsc::kPatternBytes ? kTicksWithoutPatterns : kTicksPerRun;
  for (int tick = 1; tick <= ticks && sink.fault.empty(); ++tick) {
    sink.writes_this_tick = 0;
    if (static_cast<uint32_t>(tick) >= fade_tick % kTicksPerRun)
      hsc::HscSetAttenuation(player, hsc::HscFadeAttenuation(tick - fade_tick % kTicksPerRun));
    hsc::HscTick(player);
  }
  sink.writes_this_tick = 0;
  hsc::HscSilence(player);
  return sink.fault;
}

}  // namespace hsc_fuzz
