// SPDX-License-Identifier: GPL-2.0-or-later
// The seven scratch files: what each is called, its number in error
// locations, and the bytes the program puts there. The one table that the
// writing, the unpacking, the guard against the user's files and the erasing
// all go by.
#pragma once

#include <cstddef>
#include <cstdint>

namespace intro {

enum class ScratchId : uint8_t {
  kTitlePacked,    // "TITLE.LZS" -> "title.lzs"
  kPalette,        // "DORL.PAL"  -> "dorl.pal"
  kStrip1Packed,   // "LINE2.LZS" -> "line2.lzs"
  kStrip2,         // "LINE3.PIX" -> "line3.pix"
  kStrip3,         // "LINE4.PIX" -> "line4.pix"
  kTitlePicture,   // "title.pix", unpacked from "title.lzs"
  kStrip1Picture,  // "line2.pix", unpacked from "line2.lzs"
};
inline constexpr size_t kScratchFileCount = 7;

struct ScratchFile {
  ScratchId id;
  // Written under the upper-case name, read and erased under the lower-case
  // one (the two reach one file). An unpacked picture is created under its
  // lower-case name.
  const char* written_as;
  const char* name;
  uint8_t number;  // F in the error location S F O O
  // The embedded resource; for an unpacked picture, the packed stream it is
  // unpacked from.
  const uint8_t* bytes;
  uint16_t size;
  bool unpacked;
};

const ScratchFile& Scratch(ScratchId id);
// All seven, in the order the resources are written (the pictures last).
const ScratchFile* ScratchFiles();

// The scratch file of a name (any case); nullptr for any other name.
const ScratchFile* FindScratchFile(const char* name);

}  // namespace intro
