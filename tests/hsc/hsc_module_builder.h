// SPDX-License-Identifier: GPL-2.0-or-later
// Hand-made HSC-Tracker modules for the tests, and a recorder of the register
// writes a player hands to its sink.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "hsc/hsc_player.h"

namespace hsc_test {

// Note byte of semitone s (0 = C) in block b.
constexpr uint8_t Note(int block, int semitone) {
  return static_cast<uint8_t>(1 + 12 * block + semitone);
}

struct ModuleBuilder {
  std::vector<uint8_t> bytes;

  explicit ModuleBuilder(int patterns = 1)
      : bytes(hsc::kPatternsOffset + patterns * hsc::kPatternBytes, 0) {
    Orders({0x00});
  }
  // Order list: the given entries, then FFh.
  ModuleBuilder& Orders(std::initializer_list<uint8_t> entries) {
    for (size_t i = 0; i < hsc::kOrderListEntries; ++i) bytes[hsc::kOrderListOffset + i] = 0xFF;
    size_t i = 0;
    for (uint8_t e : entries) bytes[hsc::kOrderListOffset + i++] = e;
    return *this;
  }
  ModuleBuilder& Instrument(int index, std::initializer_list<uint8_t> record) {
    size_t i = 0;
    for (uint8_t b : record) bytes[index * hsc::kInstrumentBytes + i++] = b;
    return *this;
  }
  ModuleBuilder& Cell(int pattern, int row, int channel, uint8_t note, uint8_t effect) {
    size_t at = hsc::kPatternsOffset + pattern * hsc::kPatternBytes + row * hsc::kRowBytes +
                channel * hsc::kCellBytes;
    bytes[at] = note;
    bytes[at + 1] = effect;
    return *this;
  }
};

struct Write {
  int tick;
  uint8_t reg;
  uint8_t value;
  bool operator==(const Write&) const = default;
};

// Drives a player tick by tick and keeps every write with its tick number
// (0 = start-up).
struct Recorder {
  std::vector<uint8_t> module;  // read in place while the player runs
  hsc::HscPlayer player{};
  std::vector<Write> writes;
  std::vector<int> loop_ticks;
  int tick = 0;

  static void Sink(void* self, uint8_t reg, uint8_t value) {
    auto* r = static_cast<Recorder*>(self);
    r->writes.push_back({r->tick, reg, value});
  }
  static void OnLoop(void* self) {
    auto* r = static_cast<Recorder*>(self);
    r->loop_ticks.push_back(r->tick);
  }
  bool Start(std::vector<uint8_t> bytes) {
    module = std::move(bytes);
    return hsc::HscStart(player, module.data(), module.size(), Sink, OnLoop, this);
  }
  void RunTicks(int n) {
    for (int i = 0; i < n; ++i) {
      ++tick;
      hsc::HscTick(player);
    }
  }
  std::vector<Write> At(int t) const {
    std::vector<Write> out;
    for (const Write& w : writes)
      if (w.tick == t) out.push_back(w);
    return out;
  }
  // Ticks at which register reg was written.
  std::vector<int> TicksWriting(uint8_t reg) const {
    std::vector<int> out;
    for (const Write& w : writes)
      if (w.reg == reg && w.tick > 0) out.push_back(w.tick);
    return out;
  }
};

}  // namespace hsc_test
