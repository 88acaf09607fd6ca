// SPDX-License-Identifier: GPL-2.0-or-later
// The host keyboard to scan code set 1.
#include "host/live/keys/key_map.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace host {
namespace {

struct KeyCase {
  const char* name;
  int hid_usage;
  uint8_t make;
  bool extended;
};

// A sample across the table's blocks, with the set-1 codes of an AT keyboard.
constexpr KeyCase kKeyCases[] = {
    {"Esc", 0x29, 0x01, false},
    {"A", 0x04, 0x1E, false},
    {"Z", 0x1D, 0x2C, false},
    {"1", 0x1E, 0x02, false},
    {"0", 0x27, 0x0B, false},
    {"Enter", 0x28, 0x1C, false},
    {"Space", 0x2C, 0x39, false},
    {"Backspace", 0x2A, 0x0E, false},
    {"F1", 0x3A, 0x3B, false},
    {"F10", 0x43, 0x44, false},
    {"F11", 0x44, 0x57, false},
    {"F12", 0x45, 0x58, false},
    {"left Ctrl", 0xE0, 0x1D, false},
    {"right Ctrl", 0xE4, 0x1D, true},
    {"left Alt", 0xE2, 0x38, false},
    {"right Alt", 0xE6, 0x38, true},
    {"left Shift", 0xE1, 0x2A, false},
    {"right Shift", 0xE5, 0x36, false},
    {"Up", 0x52, 0x48, true},
    {"Down", 0x51, 0x50, true},
    {"Left", 0x50, 0x4B, true},
    {"Right", 0x4F, 0x4D, true},
    {"keypad 8", 0x60, 0x48, false},
    {"keypad Enter", 0x58, 0x1C, true},
    {"keypad /", 0x54, 0x35, true},
    {"/", 0x38, 0x35, false},
    {"Delete", 0x4C, 0x53, true},
    {"keypad .", 0x63, 0x53, false},
    {"ISO key by Z", 0x64, 0x56, false},
    {"grave", 0x35, 0x29, false},
};

TEST(KeyMap, KeysGiveTheirSetOneMakeCodes) {
  for (const KeyCase& c : kKeyCases) {
    const PcKey key = PcKeyForHidUsage(c.hid_usage);
    EXPECT_EQ(key.make, c.make) << c.name;
    EXPECT_EQ(key.extended, c.extended) << c.name;
  }
}

TEST(KeyMap, UsagesOutsideTheKeyboardHaveNoCode) {
  for (int usage : {-1, 0x00, 0x03, 0x48 /* Pause */, 0x68 /* F13 */, 0xE8, 0x1FF}) {
    EXPECT_EQ(PcKeyForHidUsage(usage).make, 0) << usage;
  }
}

// A slip in the table shows as two keys sending the same bytes. The only
// pair that should is backslash and the ISO keyboard's # key, one key cap
// on either layout.
TEST(KeyMap, NoTwoKeysSendTheSameBytes) {
  std::map<std::pair<uint8_t, bool>, int> seen;
  for (int usage = 0; usage < 0x100; ++usage) {
    const PcKey key = PcKeyForHidUsage(usage);
    if (key.make == 0) continue;
    EXPECT_LT(key.make, pc::kScanBreakBit) << usage;
    auto [it, fresh] = seen.emplace(std::make_pair(key.make, key.extended), usage);
    if (!fresh) {
      EXPECT_EQ(std::make_pair(it->second, usage), std::make_pair(0x31, 0x32));
    }
  }
}

TEST(KeyMap, ReleaseSendsMakePlus80hAfterThePrefix) {
  struct Case {
    PcKey key;
    bool released;
    int count;
    uint8_t bytes[2];
  };
  const Case cases[] = {
      {{0x01, false}, false, 1, {0x01}},       // Esc down
      {{0x01, false}, true, 1, {0x81}},        // Esc up
      {{0x48, true}, false, 2, {0xE0, 0x48}},  // Up down
      {{0x48, true}, true, 2, {0xE0, 0xC8}},   // Up up
      {{0x00, false}, false, 0, {}},           // no code: nothing sent
  };
  for (const Case& c : cases) {
    uint8_t out[2] = {0xAA, 0xAA};
    ASSERT_EQ(ScanBytes(c.key, c.released, out), c.count);
    for (int i = 0; i < c.count; ++i) EXPECT_EQ(out[i], c.bytes[i]) << int{c.key.make};
  }
}

}  // namespace
}  // namespace host
