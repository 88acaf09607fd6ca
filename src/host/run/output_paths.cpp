// SPDX-License-Identifier: GPL-2.0-or-later
// Output paths against the table of scratch files, and their refusal.
#include "host/run/output_paths.h"

#include <sys/stat.h>

#include <cstdio>

#include "host/output/program_name.h"
#include "intro/scratch_files.h"

namespace host {

bool NamesScratchFileHere(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  const size_t slash = p.rfind('/');
  const std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
  if (!intro::FindScratchFile(name.c_str())) return false;
  if (slash == std::string::npos) return true;
  const std::string parent = slash == 0 ? "/" : p.substr(0, slash);
  struct stat here, there;
  if (::stat(".", &here) != 0 || ::stat(parent.c_str(), &there) != 0) return false;
  return here.st_dev == there.st_dev && here.st_ino == there.st_ino;
}

bool ClearOfScratchFiles(const char* option, const std::string& path) {
  if (!NamesScratchFileHere(path)) return true;
  std::fprintf(stderr,
               "%s: %s: %s is one of the program's scratch files in the current directory; "
               "choose another name\n",
               ProgramName(), option, path.c_str());
  return false;
}

}  // namespace host
