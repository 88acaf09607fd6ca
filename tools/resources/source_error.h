// SPDX-License-Identifier: GPL-2.0-or-later
// Where a readable resource source went wrong, for a compiler-style message.
#pragma once

#include <string>

namespace art {

struct SourceError {
  int line = 0;  // 1-based; 0 when the fault is not on one line
  std::string message;
};

}  // namespace art
