// SPDX-License-Identifier: GPL-2.0-or-later
// One file of a capture, written through the host's output (host/output):
// under a hidden name beside its own until it is closed whole, every byte or
// the cause of the first failure, and taken away when it cannot be finished. The bytes go to the
// file a block at a time, not in a write of their own per register write. Each call gives back
// nullptr or the cause, for the capture to say.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/output/temp_output.h"

namespace host {

struct CaptureFile {
  TempOutput out;          // out.fd -1: not asked for, or lost
  std::string path;        // the name in messages
  std::string pending;     // put, not yet written
  bool full_told = false;  // it reached its format's limit, and that was said
};

inline bool CaptureFileIsOpen(const CaptureFile& file) {
  return file.out.fd >= 0;
}

// Creates the hidden file of path, where nothing may stand yet unless
// `at_name` allows it: 0, or the errno (EEXIST: path is taken).
int CaptureFileCreate(CaptureFile& file, const std::string& path, AtItsName at_name);

const char* CaptureFilePut(CaptureFile& file, const void* bytes, size_t size);
// Writes what is pending.
const char* CaptureFileFlush(CaptureFile& file);
// The bytes at `offset` from the file's start, over what is there (a header
// that counts what came after it), once what is pending is written; later
// bytes follow them.
const char* CaptureFilePutAt(CaptureFile& file, const void* bytes, size_t size, int64_t offset);
// Writes what is pending, closes the file and gives it its name.
const char* CaptureFileClose(CaptureFile& file);
// Closes the file if it is open, and takes it away.
void CaptureFileRemove(CaptureFile& file);

// Little-endian fields, as WAV, VGM and DRO keep their numbers.
inline void PutU16(uint8_t* at, uint16_t v) {
  at[0] = static_cast<uint8_t>(v);
  at[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutU32(uint8_t* at, uint32_t v) {
  PutU16(at, static_cast<uint16_t>(v));
  PutU16(at + 2, static_cast<uint16_t>(v >> 16));
}

}  // namespace host
