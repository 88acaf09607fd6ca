// DOS file services in the current directory. Names are DOS 8.3 names without
// a path, compared without regard to case: "TITLE.LZS" finds "title.lzs".
// A new file is created under the name as given. A name that two or more
// entries answer to (DORL.PAL beside dorl.pal) is refused as access denied by
// every operation. Symbolic links are never followed. Each call gives back 0 or a DOS error number:
//   2 file not found, 3 path not found, 4 too many open files, 5 access denied,
//   6 invalid handle, 150 + n device error n (a read-only file system is
//   refused as access denied, like a read-only file; 150 write-protected disk,
//   152 drive not ready, 162 general failure). A fault seam for tests is in
// pc/test_seams.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// Every entry of the current directory that the name reaches without regard
// to case, as spelled on disk and sorted; none for a name with a path or when
// the directory cannot be listed (the operations then fail with its error).
std::vector<std::string> DosEntriesNamed(const char* name);

// Host error number (errno) to DOS error number.
uint16_t DosErrorFromErrno(int host_errno);

}  // namespace pc
