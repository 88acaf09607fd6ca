// SPDX-License-Identifier: GPL-2.0-or-later
// Writing the host's files.
#include "host/output/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace host {

int WriteAll(int fd, const void* bytes, size_t size) {
  const uint8_t* at = static_cast<const uint8_t*>(bytes);
  while (size > 0) {
    const ssize_t n = ::write(fd, at, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    at += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

int CreateNewFile(const char* path) {
  return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
}

int WriteNewFile(const char* path, const void* bytes, size_t size, bool* created) {
  const int fd = CreateNewFile(path);
  if (created) *created = fd >= 0;
  if (fd < 0) return errno;
  int error = WriteAll(fd, bytes, size);
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) ::unlink(path);
  return error;
}

}  // namespace host
