// SPDX-License-Identifier: GPL-2.0-or-later
// libFuzzer entry for the option parser.
#include "fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::AbortOnFault("options", fuzz::OptionsOneInput(data, size));
}
