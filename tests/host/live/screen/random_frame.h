// SPDX-License-Identifier: GPL-2.0-or-later
// A frame of random memory, text and palette, for the painter's tests.
#pragma once

#include <cstdint>
#include <memory>
#include <random>

#include "host/picture/frame_copy.h"

namespace host {

inline std::unique_ptr<FrameCopy> RandomFrame(uint8_t mode, uint32_t seed) {
  auto frame = std::make_unique<FrameCopy>();
  std::mt19937 random(seed);
  frame->time = 1;
  frame->mode = mode;
  for (uint8_t& b : frame->display) b = static_cast<uint8_t>(random());
  for (uint8_t& b : frame->text) b = static_cast<uint8_t>(random());
  for (uint8_t& b : frame->dac) b = static_cast<uint8_t>(random() & 0x3F);
  return frame;
}

}  // namespace host
