// The table of scratch files.
#include "intro/scratch_files.h"

#include <strings.h>

#include "intro/resources.h"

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

}  // namespace

const ScratchFile& Scratch(ScratchId id) {
  return kFiles[static_cast<size_t>(id)];
}

const ScratchFile* ScratchFiles() {
  return kFiles;
}

const ScratchFile* FindScratchFile(const char* name) {
  for (const ScratchFile& file : kFiles)
    if (strcasecmp(name, file.name) == 0) return &file;
  return nullptr;
}
