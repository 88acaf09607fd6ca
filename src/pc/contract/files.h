// SPDX-License-Identifier: GPL-2.0-or-later
// The machine's contract: DOS file services in the current directory.
// Names are DOS 8.3 names without a path, compared without regard to case:
// "TITLE.LZS" finds "title.lzs". A new file is created under the name as
// given. Each call gives back kDosOk or a DOS error number:
//   2 file not found, 3 path not found (opening or creating a name with a
//   path, with DOS's separator '\', in a directory that is not there; the
//   emulated PC's disk has no directories and refuses so every name that
//   holds '\' or '/'),
//   4 too many open files, 5 access denied, 6 invalid handle,
//   150 + n for the device's critical error n (0-12): 150 write-protected
//   disk, 152 drive not ready (no such device or medium), 162 general
//   failure (every other fault of the machine's).
// Every call is a safe point: a break asked for may end the program there.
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

// Creates the file empty (truncating an existing one that answers to the
// name) and opens it for writing; *handle is set only on kDosOk.
uint16_t DosCreate(const char* name, DosHandle* handle);
// Opens an existing file for reading from its start; kDosFileNotFound when
// none answers to the name.
uint16_t DosOpenRead(const char* name, DosHandle* handle);
// *done receives the bytes moved; fewer than count is no
// error: a read stops at the end of the file, and a write that the disk
// took in part (a full disk) says how much it took.
uint16_t DosRead(DosHandle handle, void* buffer, uint16_t count, uint16_t* done);
uint16_t DosWrite(DosHandle handle, const void* buffer, uint16_t count, uint16_t* done);
// kDosInvalidHandle for a handle not open (also for DosRead, DosWrite).
uint16_t DosClose(DosHandle handle);
uint16_t DosErase(const char* name);

// An entry's name as spelled on disk. One that answers to an 8.3 name
// without regard to case is no longer than it: 12 characters.
struct DosEntryName {
  char text[13];
};
inline constexpr int kDosEntriesListed = 8;

// How many entries of the current directory the name reaches without regard
// to case (at least 1 when it reaches any); the first of them, at most
// kDosEntriesListed, sorted, as spelled on disk, go into entries. 0 for a
// name with a path, one that reaches nothing, or when the directory cannot
// be listed (the operations then fail with its error).
int DosEntriesNamed(const char* name, DosEntryName (&entries)[kDosEntriesListed]);

}  // namespace pc
