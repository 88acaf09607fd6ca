// SPDX-License-Identifier: GPL-2.0-or-later
// The packed-module reader: a module made by the test packer comes back byte
// for byte; every malformed packing, and a file that goes on past its
// packed module, is refused with its reason.
#include "hsc/hsc_packed.h"

#include <gtest/gtest.h>

#include <vector>

#include "hsc_module_builder.h"
#include "hsp_test_packer.h"

namespace {

using hsc::HspResult;
using hsc_test::PackHsp;

std::vector<uint8_t> SmallModule() {
  hsc_test::ModuleBuilder m(2);
  m.Orders({0, 1, 0xFF});
  m.Instrument(0, {0x21, 0x21, 0x08, 0x3F, 0xF3, 0xF3, 0x3F, 0x3F, 0x00, 0x00, 0x00, 0x00});
  for (int row = 0; row < 64; row += 4) m.Cell(row % 2, row, 0, hsc_test::Note(4, row % 12), 0);
  return m.bytes;
}

HspResult Unpack(const std::vector<uint8_t>& packed, std::vector<uint8_t>& module) {
  // Filled with a marker: a short run must not let it through as module bytes.
  module.assign(hsc::kHscModuleMaxBytes, 0xAA);
  size_t size = 123;
  const HspResult r = hsc::HspUnpack(packed.data(), packed.size(), module.data(), &size);
  module.resize(size);
  return r;
}

TEST(HspUnpack, GivesBackThePackedModule) {
  const std::vector<uint8_t> module = SmallModule();
  const std::vector<uint8_t> packed = PackHsp(module);
  EXPECT_LT(packed.size(), module.size() / 2);
  std::vector<uint8_t> out;
  ASSERT_EQ(Unpack(packed, out), HspResult::kOk);
  EXPECT_EQ(out, module);
}

TEST(HspUnpack, IgnoresEmptyPairs) {
  const std::vector<uint8_t> module = SmallModule();
  std::vector<uint8_t> packed = PackHsp(module);
  packed.insert(packed.begin() + 2, {0, 0x55, 0, 0x66});  // count 0 adds nothing
  std::vector<uint8_t> out;
  ASSERT_EQ(Unpack(packed, out), HspResult::kOk);
  EXPECT_EQ(out, module);
}

TEST(HspUnpack, ARunPastTheSizeStopsAtIt) {
  // 2,739 bytes declared, 11 runs of 255 = 2,805 offered.
  std::vector<uint8_t> packed = {0xB3, 0x0A};
  for (int i = 0; i < 11; ++i) packed.insert(packed.end(), {255, 0x01});
  std::vector<uint8_t> out;
  ASSERT_EQ(Unpack(packed, out), HspResult::kOk);
  EXPECT_EQ(out, std::vector<uint8_t>(2739, 0x01));
}

TEST(HspUnpack, RefusesWhatCannotBeAPackedModule) {
  const std::vector<uint8_t> good = PackHsp(SmallModule());
  std::vector<uint8_t> cut = good;
  cut.resize(cut.size() - 2);  // the last run gone
  std::vector<uint8_t> half = cut;
  half.push_back(7);  // and half a pair in its place
  // Bytes after the pair that reaches the size: the file only starts like a
  // packed module (a WAV's "RI" reads as a size of 18,770).
  const auto followed = [&](std::vector<uint8_t> tail) {
    std::vector<uint8_t> packed = good;
    packed.insert(packed.end(), tail.begin(), tail.end());
    return packed;
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> packed;
    HspResult expected;
  } cases[] = {
      {"empty", {}, HspResult::kNoSizeField},
      {"one byte", {0x10}, HspResult::kNoSizeField},
      {"size below one pattern", {0xB2, 0x0A, 255, 0}, HspResult::kSizeOutOfRange},
      {"size above fifty patterns", {0x35, 0xE7, 255, 0}, HspResult::kSizeOutOfRange},
      {"size zero", {0x00, 0x00}, HspResult::kSizeOutOfRange},
      {"runs short", cut, HspResult::kRunsShort},
      {"half a pair", half, HspResult::kHalfPair},
      {"no runs", {0xB3, 0x0A}, HspResult::kRunsShort},
      {"a pair after the size", followed({9, 0x77}), HspResult::kTrailingBytes},
      {"an empty pair after the size", followed({0, 0}), HspResult::kTrailingBytes},
      {"half a pair after the size", followed({3}), HspResult::kTrailingBytes},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out;
    EXPECT_EQ(Unpack(c.packed, out), c.expected) << c.name;
    EXPECT_TRUE(out.empty()) << c.name;
    EXPECT_STRNE(hsc::HspResultText(c.expected), "") << c.name;
  }
}

}  // namespace
