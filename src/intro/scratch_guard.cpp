// The check that runs before the first resource is written.
#include "intro/scratch_guard.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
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

[[noreturn]] void RefuseForeign(const ScratchFile& file, const std::string& entry) {
  std::fprintf(stderr,
               "intro: \"%s\" in the current directory is not a scratch file of this "
               "program; it was left untouched. Move it away or run elsewhere.\n",
               entry.c_str());
  IntroFail(pc::kDosAccessDenied, file.name, FileOperation::kForeignFile);
}

// Two spellings of one scratch name: whichever the program wrote to, the
// other may be the user's.
[[noreturn]] void RefuseAmbiguous(const ScratchFile& file,
                                  const std::vector<std::string>& entries) {
  std::string names;
  for (size_t i = 0; i < entries.size(); ++i)
    names += (i == 0 ? "" : i + 1 == entries.size() ? " and " : ", ") + ("\"" + entries[i] + "\"");
  std::fprintf(stderr,
               "intro: %s in the current directory answer to one scratch name, \"%s\"; they "
               "were left untouched. Move them away or run elsewhere.\n",
               names.c_str(), file.name);
  IntroFail(pc::kDosAccessDenied, file.name, FileOperation::kForeignFile);
}

// True when the one entry of the scratch name holds what the program puts
// there; a link, a directory or anything but a plain file does not.
bool IsLeftover(const ScratchFile& file) {
  pc::DosHandle handle;
  const uint16_t error = pc::DosOpenRead(file.name, &handle);
  // Access denied is a link or a directory; other errors are the disk's own.
  if (error == pc::kDosAccessDenied) return false;
  if (error != pc::kDosOk) IntroFail(error, file.name, FileOperation::kOpen);
  const bool ours = HoldsExactly(handle, ExpectedBytes(file));
  pc::DosClose(handle);
  return ours;
}

}  // namespace

void CheckScratchNamesFree() {
  std::string taken_over;
  for (size_t i = 0; i < kScratchFileCount; ++i) {
    const ScratchFile& file = ScratchFiles()[i];
    const std::vector<std::string> entries = pc::DosEntriesNamed(file.name);
    if (entries.empty()) continue;
    if (entries.size() > 1) RefuseAmbiguous(file, entries);
    if (!IsLeftover(file)) RefuseForeign(file, entries.front());
    taken_over += (taken_over.empty() ? "" : ", ") + ("\"" + entries.front() + "\"");
  }
  // A break leaves the scratch files behind on purpose; say which ones this
  // run takes over, since they will be overwritten and erased.
  if (!taken_over.empty())
    std::fprintf(stderr,
                 "intro: taking over the scratch files left by an earlier run, to be erased: %s\n",
                 taken_over.c_str());
}
