// SPDX-License-Identifier: GPL-2.0-or-later
// New files that take their name only once whole.
#include "host/output/whole_new_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/output/output_file.h"

namespace host {
namespace {

// Temporary names tried before giving up (left by killed runs of the same
// process number).
constexpr int kTempNameTries = 100;

std::string TempPathFor(const std::string& path, int attempt) {
  const size_t slash = path.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return dir + "." + name + "." + std::to_string(::getpid()) + "." + std::to_string(attempt) +
         ".part";
}

// Gives the whole file its name, never over anything that stands there.
int MoveIntoPlace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE  // not in every C library (the page's)
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
  // A file system without the no-replace rename: a hard link fails on a
  // name that is taken just as well.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

// A character device or a FIFO, the name followed: nothing there to replace.
bool WrittenWhereItStands(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode));
}

// The stream over fd, which is written under `temp` ("": where it stands).
int OpenStream(WholeNewFile& f, int fd, const std::string& temp) {
  f.file = ::fdopen(fd, "w");
  if (!f.file) {
    const int error = errno;
    ::close(fd);
    if (!temp.empty()) ::unlink(temp.c_str());
    return error;
  }
  f.temp_path = temp;
  return 0;
}

}  // namespace

int WholeNewFileTaken(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return 0;
  return WrittenWhereItStands(path) ? 0 : EEXIST;
}

int WholeNewFileOpen(WholeNewFile& f, const std::string& path) {
  f = WholeNewFile{};
  f.path = path;
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0) {
    if (!WrittenWhereItStands(path)) return EEXIST;
    // A FIFO with no reader fails at once rather than waiting for one.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return OpenStream(f, fd, "");
  }
  if (errno != ENOENT) return errno;
  for (int attempt = 0; attempt < kTempNameTries; ++attempt) {
    const std::string temp = TempPathFor(path, attempt);
    const int fd = CreateNewFile(temp.c_str());
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return errno;
    return OpenStream(f, fd, temp);
  }
  return EEXIST;
}

int WholeNewFileCommit(WholeNewFile& f) {
  if (!f.file) return EBADF;
  int error = 0;
  if (std::fflush(f.file) != 0)
    error = errno;
  else if (std::ferror(f.file))
    error = EIO;  // an earlier write failed, its cause gone
  if (std::fclose(f.file) != 0 && error == 0) error = errno;
  f.file = nullptr;
  if (f.temp_path.empty()) return error;
  if (error == 0) error = MoveIntoPlace(f.temp_path, f.path);
  if (error != 0) ::unlink(f.temp_path.c_str());
  return error;
}

std::string WholeNewFileFailure(const std::string& path, int error) {
  if (error == EEXIST) return path + " exists; not replaced";
  return "cannot write " + path + ": " + std::strerror(error);
}

}  // namespace host
