// The check that runs before the first resource is written.
#include "intro/scratch_guard.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "intro/intro_state.h"
#include "intro/scratch_files.h"
#include "lzss/lzss.h"
#include "pc/dos_files.h"

namespace {

// A packed resource unpacked in memory, to compare with a leftover picture.
struct MemoryUnpack {
  const uint8_t* packed;
  size_t packed_size;
  size_t packed_at;
  std::vector<uint8_t> picture;
};

void ReadFromMemory(void* context, uint8_t* buffer, uint16_t* count) {
  MemoryUnpack& u = *static_cast<MemoryUnpack*>(context);
  const size_t n = std::min<size_t>(kLzssBlockBytes, u.packed_size - u.packed_at);
  std::memcpy(buffer, u.packed + u.packed_at, n);
  u.packed_at += n;
  *count = static_cast<uint16_t>(n);
}

void WriteToMemory(void* context, const uint8_t* buffer, uint16_t count, uint16_t* written) {
  MemoryUnpack& u = *static_cast<MemoryUnpack*>(context);
  u.picture.insert(u.picture.end(), buffer, buffer + count);
  *written = count;
}

// What the program would leave under the file's name.
std::vector<uint8_t> ExpectedBytes(const ScratchFile& file) {
  if (!file.unpacked) return {file.bytes, file.bytes + file.size};
  MemoryUnpack u{file.bytes, file.size, 0, {}};
  LzssInit(static_cast<uint16_t>(IntroStep::kDecoderBuffers));
  LzssDecode(ReadFromMemory, WriteToMemory, &u);
  LzssDone();
  return std::move(u.picture);
}

// True when the file under the name holds exactly the expected bytes.
bool HoldsExactly(pc::DosHandle handle, const std::vector<uint8_t>& expected) {
  std::vector<uint8_t> actual(expected.size() + 1);
  uint16_t got = 0;
  if (pc::DosRead(handle, actual.data(), static_cast<uint16_t>(actual.size()), &got) != pc::kDosOk)
    return false;
  return got == expected.size() && std::memcmp(actual.data(), expected.data(), got) == 0;
}

}  // namespace

void CheckScratchNamesFree() {
  for (size_t i = 0; i < kScratchFileCount; ++i) {
    const ScratchFile& file = ScratchFiles()[i];
    pc::DosHandle handle;
    const uint16_t error = pc::DosOpenRead(file.name, &handle);
    if (error == pc::kDosFileNotFound) continue;
    // A link, a directory or anything but a plain file is refused as access
    // denied; other errors are the disk's own.
    if (error != pc::kDosOk && error != pc::kDosAccessDenied)
      IntroFail(error, file.name, FileOperation::kOpen);
    bool ours = false;
    if (error == pc::kDosOk) {
      ours = HoldsExactly(handle, ExpectedBytes(file));
      pc::DosClose(handle);
    }
    if (!ours) {
      std::fprintf(stderr,
                   "intro: \"%s\" in the current directory is not a scratch file of this "
                   "program; it was left untouched. Move it away or run elsewhere.\n",
                   file.name);
      IntroFail(pc::kDosAccessDenied, file.name, FileOperation::kForeignFile);
    }
  }
}
