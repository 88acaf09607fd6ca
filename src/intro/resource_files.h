// SPDX-License-Identifier: GPL-2.0-or-later
// The scratch files' operations: resources written out, pictures and the
// palette read back, files erased, and the decoder's two operations bound to
// the two files of an unpacking.
#pragma once

#include <cstdint>

#include "pc/contract/files.h"
#include "video/screen_types.h"

namespace intro {

// Every failure ends the program with a run-time error.
void WriteResource(const char* name, const uint8_t* data, uint16_t size);
// Reads at most size bytes into image in one read; a shorter file replaces
// only the front of the image.
void LoadPicture(const char* name, uint8_t* image, uint16_t size);
// Reads exactly 768 bytes; fewer is run-time error 100.
void LoadPalette(const char* name, video::Palette& palette);
void EraseFile(const char* name);
// Closes an open scratch file (checked).
void CloseFile(const char* name, pc::DosHandle handle);

// The two files of the unpacking in progress, open together.
struct Unpacking {
  const char* packed_name;
  pc::DosHandle packed_file;
  const char* picture_name;
  pc::DosHandle picture_file;
};

// The decoder's operations; the context is the Unpacking. Like every other
// write, one that stores fewer bytes than given (a full disk) is run-time
// error 101.
void ReadPackedBlock(void* unpacking, uint8_t* buffer, uint16_t* count);
void WritePictureBlock(void* unpacking, const uint8_t* buffer, uint16_t count, uint16_t* written);

}  // namespace intro
