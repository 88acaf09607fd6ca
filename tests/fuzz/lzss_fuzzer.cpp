// SPDX-License-Identifier: GPL-2.0-or-later
// libFuzzer entry for the LZSS decoder.
#include "fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::AbortOnFault("lzss", fuzz::LzssOneInput(data, size));
}
