// SPDX-License-Identifier: GPL-2.0-or-later
// Opening files in the page: the program's own files are on the page's disk
// (page_disk.cpp); of the host's, only the figures file and the standard
// streams can be opened. This takes the place of the stand-alone C
// library's open, which it declares weak for this.
#include "host/web/page_figures.h"

#include <errno.h>

#include <cstring>

extern "C" long __syscall_open(const char* path, long, ...) {
  if (std::strcmp(path, "/dev/stdout") == 0) return 1;
  if (std::strcmp(path, "/dev/stderr") == 0) return 2;
  if (std::strcmp(path, host::kPageFiguresPath) == 0) return host::kPageFiguresFd;
  return -EPERM;
}
