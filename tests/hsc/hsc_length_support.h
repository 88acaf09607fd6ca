// SPDX-License-Identifier: GPL-2.0-or-later
// The song-length finder as the length tests call it: on a whole module,
// with or without a cap, expected to succeed.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "hsc/hsc_length.h"

namespace hsc_test {

// At the initial speed of 2 ticks a row, an entry of 64 rows lasts 128 ticks;
// tick 1 plays the first row.
constexpr int64_t kEntryTicks = 128;
constexpr int64_t kNoCap = 1'000'000;

inline std::unique_ptr<hsc::HscSongLength> FindLength(const std::vector<uint8_t>& module,
                                                      int64_t cap = kNoCap) {
  auto length = std::make_unique<hsc::HscSongLength>();
  EXPECT_TRUE(hsc::HscFindLength(module.data(), module.size(), cap, *length));
  return length;
}

}  // namespace hsc_test
