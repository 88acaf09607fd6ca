// SPDX-License-Identifier: GPL-2.0-or-later
// New files that take their name only once whole.
#include "host/output/whole_new_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/output/output_identity.h"

namespace host {
namespace {

// A character device or a FIFO, the name followed: nothing there to replace.
bool WrittenWhereItStands(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode));
}

// The stream over fd; the descriptor is closed when there is none.
int OpenStream(WholeNewFile& f, int fd) {
  f.file = ::fdopen(fd, "w");
  if (f.file) return 0;
  const int error = errno;
  ::close(fd);
  return error;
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
    return OpenStream(f, fd);
  }
  if (errno != ENOENT) return errno;
  // The hidden name, its lock and its taking of the name are the outputs'.
  if (const int error = TempOutputCreate(f.out, path, AtItsName::kNothing)) return error;
  const int error = OpenStream(f, f.out.fd);
  f.out.fd = -1;  // the stream's from here on
  if (error != 0) TempOutputDiscard(f.out);
  return error;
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
  if (f.out.temp_path.empty()) return error;
  if (error != 0) {
    TempOutputDiscard(f.out);
    return error;
  }
  return TempOutputCommit(f.out);
}

std::string WholeNewFileFailure(const std::string& path, int error) {
  if (error == EEXIST) return NotReplacedText(path);
  return "cannot write " + path + ": " + std::strerror(error);
}

}  // namespace host
