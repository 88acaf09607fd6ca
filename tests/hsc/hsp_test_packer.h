// SPDX-License-Identifier: GPL-2.0-or-later
// Packs a module into the .hsp form for the tests: runs of up to 255 equal
// bytes, after the two-byte unpacked size.
#pragma once

#include <cstdint>
#include <vector>

namespace hsc_test {

inline std::vector<uint8_t> PackHsp(const std::vector<uint8_t>& module) {
  std::vector<uint8_t> packed = {static_cast<uint8_t>(module.size()),
                                 static_cast<uint8_t>(module.size() >> 8)};
  for (size_t i = 0; i < module.size();) {
    size_t run = 1;
    while (i + run < module.size() && run < 255 && module[i + run] == module[i]) ++run;
    packed.push_back(static_cast<uint8_t>(run));
    packed.push_back(module[i]);
    i += run;
  }
  return packed;
}

}  // namespace hsc_test
