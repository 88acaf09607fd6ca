// SPDX-License-Identifier: GPL-2.0-or-later
// Six digits, then a letter for the wider numbers.
#include "host/record/frame_name.h"

#include <cinttypes>
#include <cstdio>

namespace host {
namespace {

constexpr uint32_t kSixDigitFrames = 1'000'000;
constexpr int kPlainDigits = 6;

}  // namespace

std::string FrameFileName(uint32_t frame, const char* extension) {
  const std::string digits = std::to_string(frame);
  if (frame < kSixDigitFrames) {
    char name[32];
    std::snprintf(name, sizeof name, "%06" PRIu32 ".%s", frame, extension);
    return name;
  }
  const auto width = static_cast<char>('a' + (digits.size() - (kPlainDigits + 1)));
  return width + digits + "." + extension;
}

}  // namespace host
