// SPDX-License-Identifier: GPL-2.0-or-later
// DOS file services on the host's current directory.
#include "pc/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "pc/devices.h"
#include "pc/test_seams.h"

namespace pc {
namespace {

// DOS gives programs handles from 5 up; FILES=20 leaves 15 for them.
constexpr int kFirstHandle = 5;
constexpr int kMaxOpenFiles = 15;

struct OpenFile {
  int fd = -1;
  std::string name;  // as the program gave it, for the fault seam
};

struct DosState {
  OpenFile files[kMaxOpenFiles];
  DosFaultHook fault_hook = nullptr;
};
DosState g_dos;

bool Iequal(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    char ca = (*a >= 'a' && *a <= 'z') ? *a - 32 : *a;
    char cb = (*b >= 'a' && *b <= 'z') ? *b - 32 : *b;
    if (ca != cb) return false;
  }
  return *a == *b;
}

// A plain name in the current directory: no path (neither DOS's separator
// nor the host's), not "." or "..".
bool IsPlainName(const char* name) {
  return name[0] != '\0' && std::strpbrk(name, "/\\") == nullptr && std::strcmp(name, ".") != 0 &&
         std::strcmp(name, "..") != 0;
}

// Every entry of the current directory that the name reaches, sorted; false
// (errno set) when the directory cannot be listed.
bool EntriesNamed(const char* name, std::vector<std::string>* found) {
  found->clear();
  DIR* dir = ::opendir(".");
  if (!dir) return false;
  while (dirent* entry = ::readdir(dir))
    if (Iequal(entry->d_name, name)) found->emplace_back(entry->d_name);
  ::closedir(dir);
  std::sort(found->begin(), found->end());
  return true;
}

// The one entry that the name reaches; empty if none. Two entries that differ
// only in case cannot both be the file DOS means: the name is refused rather
// than one of them picked (which may be a file of the user's). A directory
// that cannot be listed cannot be searched without regard to case either.
uint16_t FindEntry(const char* name, std::string* entry) {
  std::vector<std::string> found;
  if (!EntriesNamed(name, &found)) return DosErrorFromErrno(errno);
  if (found.size() > 1) return kDosAccessDenied;
  *entry = found.empty() ? std::string() : found.front();
  return kDosOk;
}

uint16_t Fault(DosOp op, const char* name) {
  return g_dos.fault_hook ? g_dos.fault_hook(op, name) : kDosOk;
}

OpenFile* FileOf(DosHandle handle) {
  int slot = handle - kFirstHandle;
  if (slot < 0 || slot >= kMaxOpenFiles || g_dos.files[slot].fd < 0) return nullptr;
  return &g_dos.files[slot];
}

uint16_t Attach(int fd, const char* name, DosHandle* handle) {
  for (int slot = 0; slot < kMaxOpenFiles; ++slot) {
    if (g_dos.files[slot].fd < 0) {
      g_dos.files[slot] = OpenFile{fd, name};
      *handle = kFirstHandle + slot;
      return kDosOk;
    }
  }
  ::close(fd);
  return kDosTooManyOpenFiles;
}

// Opens an existing entry without following a link; anything but a regular
// file (a directory, a pipe, a device) is refused. Non-blocking, so a pipe
// of a scratch name cannot hold the program up.
int OpenEntry(const std::string& entry, int flags) {
  int fd = ::open(entry.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EACCES;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace

int DosEntriesNamed(const char* name, DosEntryName (&entries)[kDosEntriesListed]) {
  std::vector<std::string> found;
  if (!IsPlainName(name) || !EntriesNamed(name, &found)) return 0;
  for (size_t i = 0; i < found.size() && i < kDosEntriesListed; ++i) {
    const size_t n = std::min(found[i].size(), sizeof entries[i].text - 1);
    std::memcpy(entries[i].text, found[i].data(), n);
    entries[i].text[n] = '\0';
  }
  return static_cast<int>(found.size());
}

uint16_t DosErrorFromErrno(int host_errno) {
  switch (host_errno) {
    case ENOENT:
      return kDosFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
      return kDosPathNotFound;
    case EMFILE:
    case ENFILE:
      return kDosTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ELOOP:
    case EEXIST:
    case ETXTBSY:
    case EBUSY:
    case EROFS:  // a directory that cannot be written, like a read-only file
      return kDosAccessDenied;
    case EBADF:
      return kDosInvalidHandle;
    case ENODEV:
    case ENXIO:
    case ENOMEDIUM:
      return kDosDriveNotReady;
    default:
      return kDosGeneralFailure;
  }
}

uint16_t DosCreate(const char* name, DosHandle* handle) {
  if (uint16_t e = Fault(DosOp::kCreate, name)) return e;
  if (!IsPlainName(name)) return kDosPathNotFound;
  std::string entry;
  if (uint16_t e = FindEntry(name, &entry)) return e;
  int fd = entry.empty() ? ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666)
                         : OpenEntry(entry, O_WRONLY | O_TRUNC);
  if (fd < 0) return DosErrorFromErrno(errno);
  return Attach(fd, name, handle);
}

uint16_t DosOpenRead(const char* name, DosHandle* handle) {
  if (uint16_t e = Fault(DosOp::kOpen, name)) return e;
  if (!IsPlainName(name)) return kDosPathNotFound;
  std::string entry;
  if (uint16_t e = FindEntry(name, &entry)) return e;
  if (entry.empty()) return kDosFileNotFound;
  int fd = OpenEntry(entry, O_RDONLY);
  if (fd < 0) return DosErrorFromErrno(errno);
  return Attach(fd, name, handle);
}

uint16_t DosRead(DosHandle handle, void* buffer, uint16_t count, uint16_t* done) {
  *done = 0;
  OpenFile* file = FileOf(handle);
  if (!file) return kDosInvalidHandle;
  if (uint16_t e = Fault(DosOp::kRead, file->name.c_str())) return e;
  auto* bytes = static_cast<uint8_t*>(buffer);
  while (*done < count) {
    ssize_t n = ::read(file->fd, bytes + *done, count - *done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return DosErrorFromErrno(errno);
    if (n == 0) break;
    *done = static_cast<uint16_t>(*done + n);
  }
  return kDosOk;
}

uint16_t DosWrite(DosHandle handle, const void* buffer, uint16_t count, uint16_t* done) {
  *done = 0;
  OpenFile* file = FileOf(handle);
  if (!file) return kDosInvalidHandle;
  uint16_t fault = Fault(DosOp::kWrite, file->name.c_str());
  if (fault == kDosShortWrite) return kDosOk;
  if (fault) return fault;
  auto* bytes = static_cast<const uint8_t*>(buffer);
  while (*done < count) {
    ssize_t n = ::write(file->fd, bytes + *done, count - *done);
    if (n < 0 && errno == EINTR) continue;
    // A full disk takes fewer bytes; DOS reports that as a short count.
    if (n < 0 && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) break;
    if (n < 0) return DosErrorFromErrno(errno);
    if (n == 0) break;
    *done = static_cast<uint16_t>(*done + n);
  }
  return kDosOk;
}

uint16_t DosClose(DosHandle handle) {
  OpenFile* file = FileOf(handle);
  if (!file) return kDosInvalidHandle;
  uint16_t fault = Fault(DosOp::kClose, file->name.c_str());
  int result = ::close(file->fd);
  int close_errno = errno;
  *file = OpenFile{};
  if (fault) return fault;
  return result == 0 ? kDosOk : DosErrorFromErrno(close_errno);
}

uint16_t DosErase(const char* name) {
  if (uint16_t e = Fault(DosOp::kErase, name)) return e;
  if (!IsPlainName(name)) return kDosPathNotFound;
  std::string entry;
  if (uint16_t e = FindEntry(name, &entry)) return e;
  if (entry.empty()) return kDosFileNotFound;
  struct stat st;
  if (::lstat(entry.c_str(), &st) != 0) return DosErrorFromErrno(errno);
  // Links and directories are not files of ours to erase.
  if (!S_ISREG(st.st_mode)) return kDosAccessDenied;
  if (::unlink(entry.c_str()) != 0) return DosErrorFromErrno(errno);
  return kDosOk;
}

void SetDosFaultHook(DosFaultHook hook) {
  g_dos.fault_hook = hook;
}

void ResetDos() {
  for (OpenFile& file : g_dos.files) {
    if (file.fd >= 0) ::close(file.fd);
    file = OpenFile{};
  }
  g_dos.fault_hook = nullptr;
}

}  // namespace pc
