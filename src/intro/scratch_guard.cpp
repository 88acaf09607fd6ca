// SPDX-License-Identifier: GPL-2.0-or-later
// The check that runs before the first resource is written. It holds no
// copy of a picture: a leftover is compared with the program's bytes a piece
// at a time, an unpacked one while the decoder unpacks it in memory.
#include "intro/scratch_guard.h"

#include <cstring>

#include "intro/intro_state.h"
#include "intro/scratch_files.h"
#include "lzss/lzss.h"
#include "pc/contract/files.h"
#include "pc/contract/machine.h"

namespace intro {

namespace {

// A line for standard error: the longest names seven scratch files, or
// kDosEntriesListed entries of one name.
struct Line {
  char text[400];
  size_t length;
};

void Append(Line& line, const char* text) {
  for (; *text && line.length < sizeof line.text; ++text) line.text[line.length++] = *text;
}

void AppendQuoted(Line& line, const char* name) {
  Append(line, "\"");
  Append(line, name);
  Append(line, "\"");
}

void AppendNumber(Line& line, int n) {
  char digits[12];
  size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0 && count < sizeof digits);
  while (count > 0 && line.length < sizeof line.text) line.text[line.length++] = digits[--count];
}

void Say(const Line& line) {
  pc::ErrorConsoleWrite(line.text, line.length);
}

// An open file read along with the bytes the program would have put there.
struct Comparison {
  pc::DosHandle handle;
  bool same;   // so far; a read error counts as a difference
  bool ended;  // the file ended before the program's bytes did
};

void CompareNext(Comparison& c, const uint8_t* expected, size_t count) {
  uint8_t piece[256];
  while (c.same && !c.ended && count > 0) {
    const uint16_t want = static_cast<uint16_t>(count < sizeof piece ? count : sizeof piece);
    uint16_t got = 0;
    if (pc::DosRead(c.handle, piece, want, &got) != pc::kDosOk || got > want ||
        std::memcmp(piece, expected, got) != 0)
      c.same = false;
    c.ended = got < want;
    expected += want;
    count -= want;
  }
}

// Nothing follows what was compared.
void CompareEnd(Comparison& c) {
  uint8_t extra;
  uint16_t got = 0;
  if (c.same && !c.ended && (pc::DosRead(c.handle, &extra, 1, &got) != pc::kDosOk || got != 0))
    c.same = false;
}

// A packed resource unpacked in memory, each block compared as it comes.
struct MemoryUnpack {
  const uint8_t* packed;
  size_t packed_size;
  size_t packed_at;
  Comparison* comparison;
};

void ReadFromMemory(void* context, uint8_t* buffer, uint16_t* count) {
  MemoryUnpack& u = *static_cast<MemoryUnpack*>(context);
  const size_t left = u.packed_size - u.packed_at;
  const size_t n = left < lzss::kLzssBlockBytes ? left : lzss::kLzssBlockBytes;
  std::memcpy(buffer, u.packed + u.packed_at, n);
  u.packed_at += n;
  *count = static_cast<uint16_t>(n);
}

void CompareBlock(void* context, const uint8_t* buffer, uint16_t count, uint16_t* written) {
  MemoryUnpack& u = *static_cast<MemoryUnpack*>(context);
  CompareNext(*u.comparison, buffer, count);
  *written = count;
}

// True when the open file holds what the program would leave under the
// file's name, or the start of it: a write that a full disk cut short (a
// run-time error) leaves a shorter file, down to the empty one that its
// create leaves when not a byte fits.
bool HoldsOurs(pc::DosHandle handle, const ScratchFile& file) {
  Comparison c{handle, true, false};
  if (!file.unpacked) {
    CompareNext(c, file.bytes, file.size);
  } else {
    MemoryUnpack u{file.bytes, file.size, 0, &c};
    lzss::LzssInit(static_cast<uint16_t>(IntroStep::kDecoderBuffers));
    lzss::LzssDecode(ReadFromMemory, CompareBlock, &u);
    lzss::LzssDone();
  }
  CompareEnd(c);
  return c.same;
}

[[noreturn]] void RefuseForeign(const ScratchFile& file, const char* entry) {
  Line line{};
  Append(line, "vitreous: ");
  AppendQuoted(line, entry);
  Append(line,
         " in the current directory is not a scratch file of this program; it was left "
         "untouched. Move it away or run elsewhere.\n");
  Say(line);
  IntroFail(pc::kDosAccessDenied, file.name, FileOperation::kForeignFile);
}

// Two spellings of one scratch name: whichever the program wrote to, the
// other may be the user's.
[[noreturn]] void RefuseAmbiguous(const ScratchFile& file, const pc::DosEntryName* entries,
                                  int count) {
  const int listed = count < pc::kDosEntriesListed ? count : pc::kDosEntriesListed;
  Line line{};
  Append(line, "vitreous: ");
  for (int i = 0; i < listed; ++i) {
    Append(line, i == 0 ? "" : i + 1 == count ? " and " : ", ");
    AppendQuoted(line, entries[i].text);
  }
  if (count > listed) {
    Append(line, " and ");
    AppendNumber(line, count - listed);
    Append(line, " more");
  }
  Append(line, " in the current directory answer to one scratch name, ");
  AppendQuoted(line, file.name);
  Append(line, "; they were left untouched. Move them away or run elsewhere.\n");
  Say(line);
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
  const bool ours = HoldsOurs(handle, file);
  pc::DosClose(handle);
  return ours;
}

}  // namespace

void CheckScratchNamesFree() {
  Line taken_over{};
  for (size_t i = 0; i < kScratchFileCount; ++i) {
    const ScratchFile& file = ScratchFiles()[i];
    pc::DosEntryName entries[pc::kDosEntriesListed];
    const int count = pc::DosEntriesNamed(file.name, entries);
    if (count == 0) continue;
    if (count > 1) RefuseAmbiguous(file, entries, count);
    if (!IsLeftover(file)) RefuseForeign(file, entries[0].text);
    Append(taken_over, taken_over.length == 0 ? "" : ", ");
    AppendQuoted(taken_over, entries[0].text);
  }
  // A break leaves the scratch files behind on purpose; say which ones this
  // run takes over, since they will be overwritten and erased.
  if (taken_over.length != 0) {
    Line line{};
    Append(line, "vitreous: taking over the scratch files left by an earlier run, to be erased: ");
    for (size_t k = 0; k < taken_over.length && line.length < sizeof line.text; ++k)
      line.text[line.length++] = taken_over.text[k];
    Append(line, "\n");
    Say(line);
  }
}

}  // namespace intro
