// SPDX-License-Identifier: GPL-2.0-or-later
// Every fuzz target's entry over seeded random inputs, shaped so that each
// reaches past its first checks, in the normal test run (no clang needed).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "fuzz_targets.h"
#include "hsc/hsc_format.h"
#include "lzss/lzss.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Rng = std::mt19937;

size_t Between(Rng& rng, size_t low, size_t high) {
  return std::uniform_int_distribution<size_t>(low, high)(rng);
}

// A reader pattern, then a stream leaning to references or to literals.
Bytes LzssInput(Rng& rng) {
  Bytes input(1 + Between(rng, 0, 3 * lzss::kLzssBlockBytes));
  const uint8_t flag_mask = static_cast<uint8_t>(rng());
  for (size_t i = 0; i < input.size(); ++i)
    input[i] = static_cast<uint8_t>(rng()) & (i % 9 == 1 ? flag_mask : 0xFF);
  return input;
}

// A start sample count, writes mostly to the registers the chip has, key-ons
// among them, and renders of up to a few thousand samples.
Bytes Opl2Input(Rng& rng) {
  Bytes input;
  for (int i = 0; i < 4; ++i) input.push_back(static_cast<uint8_t>(rng()));
  const size_t commands = Between(rng, 0, 400);
  for (size_t i = 0; i < commands; ++i) {
    const uint32_t kind = rng() % 16;
    uint8_t reg = static_cast<uint8_t>(rng());
    if (kind == 0) reg = static_cast<uint8_t>(0xF6 + rng() % 4);  // render
    if (kind == 1) reg = static_cast<uint8_t>(0xB0 + rng() % 9);  // key
    if (kind >= 2 && reg >= 0xF6) reg &= 0x7F;
    input.push_back(reg);
    input.push_back(static_cast<uint8_t>(rng()));
  }
  return input;
}

// Arguments drawn from the options, their values and odd text.
Bytes OptionsInput(Rng& rng) {
  // clang-format off
  static const char* const kWords[] = {
      "--headless", "--mute", "--pace", "machine", "frame", "live", "--esc-at",
      "--esc-after-frames", "--record", "--opl-log", "--vgm", "--dro", "--help", "-h",
      "--video", "--video-scale", "--video-size", "v.avi", "v.mp4", "2x2", "640x480",
      "0", "1", "8.5", "1e6", "1e7", "-1", "nan", "inf", "0x10", " 5",
      "9223372036854775807", "rec", "", "--", "-"};
  // clang-format on
  Bytes input;
  const size_t words = Between(rng, 0, 8);
  for (size_t i = 0; i < words; ++i) {
    if (i) input.push_back(0);
    const std::string word = kWords[rng() % std::size(kWords)];
    input.insert(input.end(), word.begin(), word.end());
    if (rng() % 8 == 0) input.push_back(static_cast<uint8_t>(rng()));
  }
  return input;
}

// A packed module: mostly a size in range and runs that reach it, now and
// then cut short or with an odd size.
Bytes HspInput(Rng& rng) {
  size_t declared = Between(rng, hsc::kHscModuleMinBytes, hsc::kHscModuleMaxBytes);
  if (rng() % 8 == 0) declared = Between(rng, 0, 0xFFFF);
  Bytes input = {static_cast<uint8_t>(declared), static_cast<uint8_t>(declared >> 8)};
  size_t covered = 0;
  while (covered < declared) {
    const uint8_t count = static_cast<uint8_t>(rng());
    input.push_back(count);
    input.push_back(static_cast<uint8_t>(rng()));
    covered += count;
  }
  if (rng() % 4 == 0) input.resize(Between(rng, 0, input.size()));
  return input;
}

struct Target {
  const char* name;
  std::string (*entry)(const uint8_t*, size_t);
  Bytes (*make_input)(Rng&);
  int inputs;
};

const Target kTargets[] = {
    {"lzss", fuzz::LzssOneInput, LzssInput, 200},
    {"opl2", fuzz::Opl2OneInput, Opl2Input, 200},
    {"options", fuzz::OptionsOneInput, OptionsInput, 3000},
    {"hsp", fuzz::HspOneInput, HspInput, 500},
};

TEST(FuzzTargets, SeededRandomInputsFindNoFault) {
  for (const Target& target : kTargets) {
    Rng rng(20'261'222);
    for (int i = 0; i < target.inputs; ++i) {
      const Bytes input = target.make_input(rng);
      const std::string fault = target.entry(input.data(), input.size());
      ASSERT_TRUE(fault.empty()) << target.name << " input " << i << " (" << input.size()
                                 << " bytes): " << fault;
    }
  }
}

// The edges every entry must take: nothing, one byte, a lone zero.
TEST(FuzzTargets, TinyInputsFindNoFault) {
  const Bytes tiny[] = {{}, {0x00}, {0xFF}, {0x00, 0x00}, {0xFF, 0xFF, 0xFF}};
  for (const Target& target : kTargets)
    for (const Bytes& input : tiny)
      EXPECT_EQ(target.entry(input.data(), input.size()), "") << target.name;
}

}  // namespace
