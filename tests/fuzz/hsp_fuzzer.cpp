// SPDX-License-Identifier: GPL-2.0-or-later
// libFuzzer entry for the packed-module reader.
#include "fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::AbortOnFault("hsp", fuzz::HspOneInput(data, size));
}
