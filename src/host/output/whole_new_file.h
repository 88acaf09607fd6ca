// SPDX-License-Identifier: GPL-2.0-or-later
// A new file written through stdio under a hidden temporary name beside
// it, and given its name only once whole: never over anything that stands
// at the name (a file, a directory, a link, even one that dangles), and
// never a half-written file under it. Only a character device or a FIFO
// (/dev/null, /dev/stderr, a pipe to a reader), which hold nothing to
// replace, is written to where it stands.
#pragma once

#include <cstdio>
#include <string>

#include "host/output/temp_output.h"

namespace host {

struct WholeNewFile {
  std::FILE* file = nullptr;  // write here between the open and the commit
  std::string path;
  TempOutput out;  // the hidden file under it; none for a device or FIFO
};

// EEXIST when something the open would refuse stands at `path`, else 0:
// for a program that writes the file only at its end and says so at its
// start.
int WholeNewFileTaken(const std::string& path);

// Opens the temporary file for `path` (or the device or FIFO there): 0, or
// the errno (EEXIST when something else stands at path, ENXIO for a FIFO
// that nobody reads).
int WholeNewFileOpen(WholeNewFile& f, const std::string& path);

// Closes the file and gives it its name: 0, or the errno (EEXIST when the
// name was taken meanwhile). The temporary file is gone either way.
int WholeNewFileCommit(WholeNewFile& f);

// What a failure of the open or the commit means, for a message: "x.tsv
// exists; not replaced", "cannot write x.tsv: No space left on device".
std::string WholeNewFileFailure(const std::string& path, int error);

}  // namespace host
