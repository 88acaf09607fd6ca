// SPDX-License-Identifier: GPL-2.0-or-later
// The player over a few thousand random modules: no read outside the module
// (each sits in a heap block of exactly its size, for AddressSanitizer), no
// crash, no write to a register outside the player's set, nothing audible
// after the fade or the silence.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "hsc_fuzz_run.h"

namespace {

constexpr int kModules = 3000;
constexpr size_t kLargestFile = 59'188 + 8'000;  // past the 50-pattern limit

// Random bytes; some with an order list drawn from pattern numbers, jumps and
// end markers so that the order logic is reached.
std::unique_ptr<uint8_t[]> RandomModule(std::mt19937& rng, size_t& size) {
  std::uniform_int_distribution<int> byte(0, 255);
  switch (rng() % 4) {
    case 0:
      size = std::uniform_int_distribution<size_t>(0, hsc::kHscMinModuleBytes + 1200)(rng);
      break;
    case 1:
      size = hsc::kPatternsOffset + (1 + rng() % 55) * hsc::kPatternBytes + rng() % 3;
      break;
    default:
      size = std::uniform_int_distribution<size_t>(hsc::kHscMinModuleBytes, kLargestFile)(rng);
      break;
  }
  auto module = std::make_unique<uint8_t[]>(size);
  // A third of the modules hold no byte above 7Fh: no order markers at all,
  // so playback walks past the order list's end.
  uint8_t mask = rng() % 3 == 0 ? 0x7F : 0xFF;
  for (size_t i = 0; i < size; ++i) module[i] = static_cast<uint8_t>(byte(rng)) & mask;
  if (mask == 0xFF && rng() % 2 && size >= hsc::kPatternsOffset) {
    constexpr uint8_t kOrderValues[] = {0,    1,    2,    3,    49,   50,   0x7F,
                                        0x80, 0x83, 0xB0, 0xB1, 0xB2, 0xFE, 0xFF};
    for (size_t i = 0; i < hsc::kOrderListEntries; ++i)
      module[hsc::kOrderListOffset + i] = kOrderValues[rng() % sizeof kOrderValues];
  }
  return module;
}

TEST(HscFuzz, RandomModulesPlaySafely) {
  std::mt19937 rng(20'261'222);
  for (int i = 0; i < kModules; ++i) {
    size_t size = 0;
    std::unique_ptr<uint8_t[]> module = RandomModule(rng, size);
    hsc_fuzz::RunSettings run;
    // Without a whole pattern only a long run walks the order index past
    // the list and the file's end.
    if (size < hsc::kPatternsOffset + hsc::kPatternBytes)
      run.ticks = hsc_fuzz::kTicksWithoutPatterns;
    run.fade_tick = static_cast<int>(rng() % (hsc_fuzz::kTicksPerRun + 1));
    std::string fault = hsc_fuzz::PlayArbitraryModule(module.get(), size, run);
    ASSERT_TRUE(fault.empty()) << "module " << i << " (" << size << " bytes): " << fault;
  }
}

// The libFuzzer target's own entry over seeded random inputs: header, module
// bytes and zero tail, around the sizes where the player changes course.
TEST(HscFuzz, FuzzInputsPlaySafely) {
  std::mt19937 rng(20'261'223);
  for (int i = 0; i < 1000; ++i) {
    size_t size = hsc_fuzz::kInputHeaderBytes +
                  std::uniform_int_distribution<size_t>(0, 2 * hsc::kPatternBytes)(rng);
    std::vector<uint8_t> input(size);
    for (uint8_t& b : input) b = static_cast<uint8_t>(rng());
    input[3] %= 4;  // a zero tail of up to 1 KiB
    std::string fault = hsc_fuzz::PlayFuzzInput(input.data(), input.size());
    ASSERT_TRUE(fault.empty()) << "input " << i << " (" << size << " bytes): " << fault;
  }
}

TEST(HscFuzz, RegisterSetMatchesTheChipsLayout) {
  struct Case {
    uint8_t reg;
    bool valid;
  };
  for (Case c :
       {Case{0x20, true}, Case{0x35, true}, Case{0x26, false}, Case{0x2E, false}, Case{0x36, false},
        Case{0x55, true}, Case{0xA8, true}, Case{0xA9, false}, Case{0xBD, true}, Case{0xC8, true},
        Case{0xD0, false}, Case{0xF5, true}, Case{0xF6, false}, Case{0x02, false}})
    EXPECT_EQ(hsc_fuzz::IsPlayerRegister(c.reg), c.valid) << std::hex << int(c.reg);
}

TEST(HscFuzz, CarrierLevelsAreSlotsThreeToFiveOfEachGroup) {
  struct Case {
    uint8_t reg;
    bool carrier;
  };
  for (Case c : {Case{0x40, false}, Case{0x43, true}, Case{0x45, true}, Case{0x46, false},
                 Case{0x4B, true}, Case{0x4E, false}, Case{0x55, true}, Case{0x5B, false},
                 Case{0x23, false}, Case{0x63, false}})
    EXPECT_EQ(hsc_fuzz::IsCarrierLevel(c.reg), c.carrier) << std::hex << int(c.reg);
}

}  // namespace
