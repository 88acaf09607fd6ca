// SPDX-License-Identifier: GPL-2.0-or-later
// The page records no pictures (no --record, no screenshot key), so it
// carries no PNG encoder: the recorder's encoder says it cannot encode.
#include "host/picture/png_writer.h"

namespace host {

bool EncodeIndexedPng(const uint8_t*, int, int, const uint8_t*, int, std::vector<uint8_t>*) {
  return false;
}

bool EncodeRgbPng(const uint32_t*, int, int, int, std::vector<uint8_t>*) {
  return false;
}

}  // namespace host
