// SPDX-License-Identifier: GPL-2.0-or-later
// The table of scratch files.
#include "intro/scratch_files.h"

#include "intro/resources.h"

namespace intro {

namespace {

constexpr ScratchFile kFiles[kScratchFileCount] = {
    {ScratchId::kTitlePacked, "TITLE.LZS", "title.lzs", 1, kTitlePacked, kTitlePackedSize, false},
    {ScratchId::kPalette, "DORL.PAL", "dorl.pal", 2, kPaletteData, kPaletteSize, false},
    {ScratchId::kStrip1Packed, "LINE2.LZS", "line2.lzs", 3, kStrip1Packed, kStrip1PackedSize,
     false},
    {ScratchId::kStrip2, "LINE3.PIX", "line3.pix", 4, kStrip2Picture, kStripPictureSize, false},
    {ScratchId::kStrip3, "LINE4.PIX", "line4.pix", 5, kStrip3Picture, kStripPictureSize, false},
    {ScratchId::kTitlePicture, "title.pix", "title.pix", 6, kTitlePacked, kTitlePackedSize, true},
    {ScratchId::kStrip1Picture, "line2.pix", "line2.pix", 7, kStrip1Packed, kStrip1PackedSize,
     true},
};

char UpperCase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// DOS compares names without regard to case, and only in ASCII.
bool SameName(const char* a, const char* b) {
  for (; *a && UpperCase(*a) == UpperCase(*b); ++a, ++b) {
  }
  return UpperCase(*a) == UpperCase(*b);
}

}  // namespace

const ScratchFile& Scratch(ScratchId id) {
  return kFiles[static_cast<size_t>(id)];
}

const ScratchFile* ScratchFiles() {
  return kFiles;
}

const ScratchFile* FindScratchFile(const char* name) {
  for (const ScratchFile& file : kFiles)
    if (SameName(name, file.name)) return &file;
  return nullptr;
}

}  // namespace intro
