// SPDX-License-Identifier: GPL-2.0-or-later
// The packed-module (.hsp) reader on arbitrary files: the same verdict and
// bytes as a plain reference unpacker, nothing read past the file (it sits in
// a block of exactly its size) or written past the declared size, nothing
// kept on a refusal; what unpacks goes through the module checks as a loaded
// file does.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz_targets.h"
#include "hsc/hsc_check.h"
#include "hsc/hsc_packed.h"

namespace fuzz {
namespace {

// The output block is filled with each of these before an unpacking: a byte
// written past the declared size shows against one of them at least.
constexpr uint8_t kFills[] = {0x00, 0xFF};

struct Reference {
  hsc::HspResult result;
  std::vector<uint8_t> module;
};

// The format read the slow, plain way.
Reference ReferenceUnpack(const uint8_t* packed, size_t size) {
  if (size < 2) return {hsc::HspResult::kNoSizeField, {}};
  const size_t declared = packed[0] + 256 * packed[1];
  if (declared < hsc::kHscModuleMinBytes || declared > hsc::kHscModuleMaxBytes)
    return {hsc::HspResult::kSizeOutOfRange, {}};
  std::vector<uint8_t> module;
  size_t at = 2;
  while (module.size() < declared) {
    if (at == size) return {hsc::HspResult::kRunsShort, {}};
    if (at + 1 == size) return {hsc::HspResult::kHalfPair, {}};
    for (size_t n = 0; n < packed[at] && module.size() < declared; ++n)
      module.push_back(packed[at + 1]);
    at += 2;
  }
  if (at != size) return {hsc::HspResult::kTrailingBytes, {}};
  return {hsc::HspResult::kOk, module};
}

// One unpacking into a block filled with `fill`, checked against the
// reference; the unpacked size in *out_size.
std::string UnpackOnce(const uint8_t* packed, size_t size, const Reference& reference, uint8_t fill,
                       uint8_t* out, size_t* out_size) {
  std::memset(out, fill, hsc::kHscModuleMaxBytes);
  *out_size = 12345;  // must be set whatever the verdict
  const hsc::HspResult result = hsc::HspUnpack(packed, size, out, out_size);
  if (result != reference.result)
    return std::string("verdict differs from the reference's: ") + hsc::HspResultText(result);
  const char* text = hsc::HspResultText(result);
  if (text == nullptr || (result == hsc::HspResult::kOk) != (*text == '\0'))
    return "a verdict without its text, or success with one";
  if (result != hsc::HspResult::kOk) return *out_size == 0 ? "" : "a size kept on a refusal";
  if (*out_size != reference.module.size() ||
      !std::equal(reference.module.begin(), reference.module.end(), out))
    return "bytes differ from the reference's";
  if (std::any_of(out + *out_size, out + hsc::kHscModuleMaxBytes,
                  [fill](uint8_t b) { return b != fill; }))
    return "bytes written past the declared size";
  return "";
}

}  // namespace

std::string HspOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> packed(data, data + size);  // a block of exactly its size
  const Reference reference = ReferenceUnpack(data, size);
  auto out = std::make_unique<uint8_t[]>(hsc::kHscModuleMaxBytes);
  size_t out_size = 0;
  for (uint8_t fill : kFills) {
    std::string fault = UnpackOnce(packed.data(), size, reference, fill, out.get(), &out_size);
    if (!fault.empty()) return fault;
  }
  if (reference.result != hsc::HspResult::kOk) return "";

  // What hscplay does next with a file it unpacked.
  auto module = std::make_unique<uint8_t[]>(out_size);
  std::memcpy(module.get(), out.get(), out_size);
  const hsc::HscRefusal refusal = hsc::HscCheckModule(module.get(), out_size);
  if (hsc::HscRefusalText(refusal) == nullptr) return "a refusal without its text";
  hsc::HscWarnings warnings{};
  hsc::HscCheckLayout(module.get(), out_size, warnings);
  return "";
}

}  // namespace fuzz
