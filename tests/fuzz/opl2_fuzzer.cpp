// SPDX-License-Identifier: GPL-2.0-or-later
// libFuzzer entry for the synthesizer.
#include "fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::AbortOnFault("opl2", fuzz::Opl2OneInput(data, size));
}
