// SPDX-License-Identifier: GPL-2.0-or-later
// The page's one file, the live run's figures (page_figures.h): the script
// takes its bytes as they are written, so there is nothing to replace and
// no name to take; it is written where it stands, as a device is.
#include <cerrno>
#include <cstdio>

#include "host/output/whole_new_file.h"

namespace host {

int WholeNewFileTaken(const std::string&) {
  return 0;
}

int WholeNewFileOpen(WholeNewFile& f, const std::string& path) {
  f = WholeNewFile{};
  f.path = path;
  f.file = std::fopen(path.c_str(), "w");  // page_figures.cpp opens it
  return f.file ? 0 : errno;
}

int WholeNewFileCommit(WholeNewFile& f) {
  if (!f.file) return EBADF;
  int error = std::fflush(f.file) != 0 ? errno : (std::ferror(f.file) ? EIO : 0);
  if (std::fclose(f.file) != 0 && error == 0) error = errno;
  f.file = nullptr;
  return error;
}

// Without strerror's table of texts, which would be a twentieth of the page
// (the figures' file is the script's; it cannot fail for a reason of disks).
std::string WholeNewFileFailure(const std::string& path, int) {
  return "cannot write " + path;
}

}  // namespace host
