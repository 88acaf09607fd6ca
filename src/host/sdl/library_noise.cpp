// SPDX-License-Identifier: GPL-2.0-or-later
// Holding standard error around a library's noisy call.
#include "host/sdl/library_noise.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/output/output_file.h"

namespace host {
namespace {

std::string ReadFromStart(int fd) {
  std::string text;
  char chunk[4096];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, chunk, sizeof chunk, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return text;
    text.append(chunk, static_cast<size_t>(n));
    at += n;
  }
}

}  // namespace

HeldStderr HoldStderr() {
  HeldStderr held;
  std::fflush(stderr);
  // A file of memory, not a pipe: nothing has to read it while it fills,
  // so no writer (the window's thread too) can block on it.
  held.held_fd = ::memfd_create("stderr", MFD_CLOEXEC);
  if (held.held_fd < 0) return HeldStderr{};
  held.saved_fd = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  if (held.saved_fd < 0 || ::dup2(held.held_fd, STDERR_FILENO) < 0) {
    if (held.saved_fd >= 0) ::close(held.saved_fd);
    ::close(held.held_fd);
    return HeldStderr{};
  }
  return held;
}

void ReleaseStderr(HeldStderr& held, const char* dropped_prefix) {
  if (held.saved_fd < 0) return;
  std::fflush(stderr);
  ::dup2(held.saved_fd, STDERR_FILENO);
  ::close(held.saved_fd);
  const std::string text = ReadFromStart(held.held_fd);
  ::close(held.held_fd);
  held = HeldStderr{};
  const size_t prefix_length = std::strlen(dropped_prefix);
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    // Standard error gone: there is nothing to say so on.
    if (text.compare(at, prefix_length, dropped_prefix) != 0)
      WriteAll(STDERR_FILENO, text.data() + at, end - at);
    at = end;
  }
}

}  // namespace host
