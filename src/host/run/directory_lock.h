// SPDX-License-Identifier: GPL-2.0-or-later
// One run at a time in a directory: the program's scratch files have fixed
// names, so two runs side by side would write, read and erase each other's.
#pragma once

#include <string>

namespace host {

// Takes an advisory lock on the current directory, held until the process
// ends. False, with a one-line reason in *error, when another run holds it.
// Where the directory cannot be opened or its file system has no locks,
// the run goes ahead unguarded.
bool LockCurrentDirectory(std::string* error);

}  // namespace host
