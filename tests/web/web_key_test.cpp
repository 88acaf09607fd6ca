// SPDX-License-Identifier: GPL-2.0-or-later
// The page's keys reach the emulated keyboard as the window's do: a DOM key
// code, through its HID usage and the host's key map, gives the PC's bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/live/keys/key_map.h"
#include "host/web/dom_key_codes.h"

namespace {

std::vector<uint8_t> Bytes(const char* code, bool released) {
  uint8_t out[2];
  const int n =
      host::ScanBytes(host::PcKeyForHidUsage(host::HidUsageForDomCode(code)), released, out);
  return {out, out + n};
}

TEST(WebKeys, DomCodesGiveTheWindowsScanCodes) {
  struct Case {
    const char* code;
    std::vector<uint8_t> make, brk;
  };
  const Case cases[] = {
      {"Escape", {0x01}, {0x81}},
      {"KeyA", {0x1E}, {0x9E}},
      {"KeyZ", {0x2C}, {0xAC}},
      {"Digit1", {0x02}, {0x82}},
      {"Digit0", {0x0B}, {0x8B}},
      {"Space", {0x39}, {0xB9}},
      {"Enter", {0x1C}, {0x9C}},
      {"F1", {0x3B}, {0xBB}},
      {"F12", {0x58}, {0xD8}},
      {"ShiftLeft", {0x2A}, {0xAA}},
      {"ControlRight", {0xE0, 0x1D}, {0xE0, 0x9D}},
      {"ArrowUp", {0xE0, 0x48}, {0xE0, 0xC8}},
      {"NumpadEnter", {0xE0, 0x1C}, {0xE0, 0x9C}},
      {"Numpad7", {0x47}, {0xC7}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Bytes(c.code, false), c.make) << c.code;
    EXPECT_EQ(Bytes(c.code, true), c.brk) << c.code;
  }
}

TEST(WebKeys, CodesWithoutAPcKeyAreNotPassedOn) {
  for (const char* code : {"", "Fn", "AudioVolumeUp", "keya", "KeyA ", "F13"})
    EXPECT_EQ(host::HidUsageForDomCode(code), 0) << code;
  EXPECT_EQ(host::HidUsageForDomCode(nullptr), 0);
}

}  // namespace
