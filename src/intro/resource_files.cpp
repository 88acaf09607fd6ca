// SPDX-License-Identifier: GPL-2.0-or-later
// The scratch files' operations. Each DOS call is followed by a test of its
// outcome; a failure ends the program at once.
#include "intro/resource_files.h"

#include "intro/intro_state.h"
#include "lzss/lzss.h"

namespace intro {

namespace {

constexpr uint16_t kPaletteTooShort = 100;
constexpr uint16_t kNotWrittenWhole = 101;

void Check(uint16_t error, const char* name, FileOperation operation) {
  if (error != pc::kDosOk) IntroFail(error, name, operation);
}

}  // namespace

void CloseFile(const char* name, pc::DosHandle handle) {
  Check(pc::DosClose(handle), name, FileOperation::kClose);
}

void WriteResource(const char* name, const uint8_t* data, uint16_t size) {
  pc::DosHandle handle;
  Check(pc::DosCreate(name, &handle), name, FileOperation::kCreate);
  uint16_t written = 0;
  Check(pc::DosWrite(handle, data, size, &written), name, FileOperation::kWrite);
  if (written != size) IntroFail(kNotWrittenWhole, name, FileOperation::kWrite);
  CloseFile(name, handle);
}

void LoadPicture(const char* name, uint8_t* image, uint16_t size) {
  pc::DosHandle handle;
  Check(pc::DosOpenRead(name, &handle), name, FileOperation::kOpen);
  uint16_t got = 0;  // a short picture is no failure; the rest keeps its bytes
  Check(pc::DosRead(handle, image, size, &got), name, FileOperation::kRead);
  CloseFile(name, handle);
}

void LoadPalette(const char* name, video::Palette& palette) {
  pc::DosHandle handle;
  Check(pc::DosOpenRead(name, &handle), name, FileOperation::kOpen);
  uint16_t got = 0;
  Check(pc::DosRead(handle, palette.data(), static_cast<uint16_t>(palette.size()), &got), name,
        FileOperation::kRead);
  if (got != palette.size()) IntroFail(kPaletteTooShort, name, FileOperation::kRead);
  CloseFile(name, handle);
}

void EraseFile(const char* name) {
  Check(pc::DosErase(name), name, FileOperation::kErase);
}

void ReadPackedBlock(void* unpacking, uint8_t* buffer, uint16_t* count) {
  const Unpacking& u = *static_cast<const Unpacking*>(unpacking);
  Check(pc::DosRead(u.packed_file, buffer, lzss::kLzssBlockBytes, count), u.packed_name,
        FileOperation::kRead);
}

void WritePictureBlock(void* unpacking, const uint8_t* buffer, uint16_t count, uint16_t* written) {
  const Unpacking& u = *static_cast<const Unpacking*>(unpacking);
  Check(pc::DosWrite(u.picture_file, buffer, count, written), u.picture_name,
        FileOperation::kWrite);
  // A full disk takes fewer bytes: the picture would come out cut, so that
  // is a failed write as anywhere else, not a shorter picture.
  if (*written != count) IntroFail(kNotWrittenWhole, u.picture_name, FileOperation::kWrite);
}

}  // namespace intro
