// SPDX-License-Identifier: GPL-2.0-or-later
// DOS file services in the current directory. Names are DOS 8.3 names without
// a path, compared without regard to case: "TITLE.LZS" finds "title.lzs".
// A new file is created under the name as given. A name that two or more
// entries answer to (DORL.PAL beside dorl.pal) is refused as access denied by
// every operation. Symbolic links are never followed. Each call gives back 0
// or a DOS error number:
//   2 file not found, 3 path not found, 4 too many open files, 5 access denied,
//   6 invalid handle, 152 drive not ready (no such device or medium),
//   162 general failure (every other fault of the host's).
// A read-only file or file system is access denied. Under real DOS (src/dos)
// the numbers are DOS's own, and a critical error (answered "fail") comes
// back as 150 + its number 0-12: 150 write-protected disk to 162 general
// failure. A fault seam for tests is in pc/test_seams.h.
#pragma once

#include <cstdint>

namespace pc {

using DosHandle = int;
inline constexpr uint16_t kDosOk = 0;
inline constexpr uint16_t kDosFileNotFound = 2;
inline constexpr uint16_t kDosPathNotFound = 3;
inline constexpr uint16_t kDosTooManyOpenFiles = 4;
inline constexpr uint16_t kDosAccessDenied = 5;
inline constexpr uint16_t kDosInvalidHandle = 6;
inline constexpr uint16_t kDosDriveNotReady = 152;
inline constexpr uint16_t kDosGeneralFailure = 162;

// Creates the file empty (truncating an existing one of the same name).
uint16_t DosCreate(const char* name, DosHandle* handle);
uint16_t DosOpenRead(const char* name, DosHandle* handle);
// *done receives the bytes moved; fewer than count is no error.
uint16_t DosRead(DosHandle handle, void* buffer, uint16_t count, uint16_t* done);
uint16_t DosWrite(DosHandle handle, const void* buffer, uint16_t count, uint16_t* done);
uint16_t DosClose(DosHandle handle);
uint16_t DosErase(const char* name);

// An entry's name as spelled on disk. One that answers to an 8.3 name
// without regard to case is no longer than it: 12 characters.
struct DosEntryName {
  char text[13];
};
inline constexpr int kDosEntriesListed = 8;

// How many entries of the current directory the name reaches without regard
// to case; the first kDosEntriesListed of them, sorted, as spelled on disk,
// go into entries. 0 for a name with a path or when the directory cannot be
// listed (the operations then fail with its error).
int DosEntriesNamed(const char* name, DosEntryName (&entries)[kDosEntriesListed]);

// Host error number (errno) to DOS error number.
uint16_t DosErrorFromErrno(int host_errno);

}  // namespace pc
