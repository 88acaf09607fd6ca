// SPDX-License-Identifier: GPL-2.0-or-later
// The capture's DRO file.
#include "host/capture/dro_writer.h"

#include <cstring>

namespace host {
namespace {

// Codes below the two delay codes index the codemap (first chip).
constexpr uint16_t kDroVersionMajor = 2;
constexpr uint16_t kDroVersionMinor = 0;
constexpr uint8_t kDroHardwareOpl2 = 0;
constexpr uint8_t kDroFormatInterleaved = 0;
constexpr uint8_t kDroCompressionNone = 0;
constexpr uint8_t kDroShortDelayCode = 0x7E;  // value + 1 ms
constexpr uint8_t kDroLongDelayCode = 0x7F;   // (value + 1) * 256 ms
constexpr int kDroCodemapMax = kDroShortDelayCode;
constexpr int64_t kDroLongDelayUnitMs = 256;
constexpr int64_t kDroMaxDelayValue = 256;  // a delay byte counts 1..256
constexpr size_t kDroHeaderBytes = 26;      // up to the codemap
constexpr size_t kDroMaxPairs = UINT32_MAX;

void DelayTo(DroWriter& dro, int64_t ms) {
  if (ms > kDroMaxMs) ms = kDroMaxMs;
  int64_t delay = ms - dro.ms;
  while (delay > 0) {
    if (delay >= kDroLongDelayUnitMs) {
      int64_t units = delay / kDroLongDelayUnitMs;
      if (units > kDroMaxDelayValue) units = kDroMaxDelayValue;
      dro.pairs.push_back(kDroLongDelayCode);
      dro.pairs.push_back(static_cast<uint8_t>(units - 1));
      delay -= units * kDroLongDelayUnitMs;
    } else {
      dro.pairs.push_back(kDroShortDelayCode);
      dro.pairs.push_back(static_cast<uint8_t>(delay - 1));
      delay = 0;
    }
  }
  dro.ms = ms;
}

}  // namespace

void DroReset(DroWriter& dro) {
  dro.pairs.clear();
  dro.codemap.clear();
  for (int& code : dro.code_of_register) code = -1;
  dro.ms = 0;
  dro.full = false;
}

DroWritten DroWrite(DroWriter& dro, int64_t ms, uint8_t reg, uint8_t value) {
  // Room kept for the delays to the end of the longest file.
  if (ms > kDroMaxMs || dro.pairs.size() / 2 >= kDroMaxPairs - (kDroMaxMs >> 16)) dro.full = true;
  if (dro.full) return DroWritten::kFileFull;
  DelayTo(dro, ms);
  int code = dro.code_of_register[reg];
  if (code < 0) {
    if (static_cast<int>(dro.codemap.size()) >= kDroCodemapMax) return DroWritten::kCodemapFull;
    code = static_cast<int>(dro.codemap.size());
    dro.codemap.push_back(reg);
    dro.code_of_register[reg] = code;
  }
  dro.pairs.push_back(static_cast<uint8_t>(code));
  dro.pairs.push_back(value);
  return DroWritten::kYes;
}

const char* DroFinish(DroWriter& dro, int64_t ms) {
  DelayTo(dro, ms);
  std::vector<uint8_t> h(kDroHeaderBytes + dro.codemap.size());
  std::memcpy(h.data(), "DBRAWOPL", 8);
  PutU16(&h[8], kDroVersionMajor);
  PutU16(&h[10], kDroVersionMinor);
  PutU32(&h[12], static_cast<uint32_t>(dro.pairs.size() / 2));
  PutU32(&h[16], static_cast<uint32_t>(dro.ms));
  h[20] = kDroHardwareOpl2;
  h[21] = kDroFormatInterleaved;
  h[22] = kDroCompressionNone;
  h[23] = kDroShortDelayCode;
  h[24] = kDroLongDelayCode;
  h[25] = static_cast<uint8_t>(dro.codemap.size());
  std::memcpy(&h[kDroHeaderBytes], dro.codemap.data(), dro.codemap.size());
  if (const char* cause = CaptureFilePut(dro.file, h.data(), h.size())) return cause;
  return CaptureFilePut(dro.file, dro.pairs.data(), dro.pairs.size());
}

}  // namespace host
