// SPDX-License-Identifier: GPL-2.0-or-later
// libFuzzer entry for the player: the input's layout is PlayFuzzInput's.
#include <cstdio>
#include <cstdlib>

#include "hsc_fuzz_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string fault = hsc_fuzz::PlayFuzzInput(data, size);
  if (!fault.empty()) {
    std::fprintf(stderr, "hsc fuzz fault: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
