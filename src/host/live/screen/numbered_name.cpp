// SPDX-License-Identifier: GPL-2.0-or-later
// The numbered names of the live screen's captures.
#include "host/live/screen/numbered_name.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

namespace host {

std::string NumberedName(int n, const char* extension) {
  char name[64];
  std::snprintf(name, sizeof name, "intro-%03d.%s", n, extension);
  return name;
}

std::string FirstFreeNumberedName(const char* extension) {
  for (int n = 0; n < kNumberedNames; ++n) {
    const std::string name = NumberedName(n, extension);
    struct stat st;
    if (::lstat(name.c_str(), &st) != 0 && errno == ENOENT) return name;
  }
  return {};
}

}  // namespace host
