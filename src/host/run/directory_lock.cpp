// SPDX-License-Identifier: GPL-2.0-or-later
// The run's lock on its directory: flock on the directory itself, so that
// nothing is created for it and the kernel drops it however the run ends.
#include "host/run/directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace host {
namespace {

struct DirectoryLock {
  int fd = -1;  // kept open for the process's life; closing it would drop the lock
};
DirectoryLock g_lock;

}  // namespace

bool LockCurrentDirectory(std::string* error) {
  if (g_lock.fd >= 0) return true;
  const int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;  // an unreadable directory: the scratch files' own checks remain
  int result;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0 && errno == EWOULDBLOCK) {
    ::close(fd);
    *error =
        "another run is using the current directory for its scratch files; wait for it to end "
        "or start this one in another directory";
    return false;
  }
  g_lock.fd = fd;
  return true;
}

}  // namespace host
