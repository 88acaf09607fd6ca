// SPDX-License-Identifier: GPL-2.0-or-later
// Writing the host's files: every byte or a failure said once, a new file
// left whole or not at all, and one mode for every file the host creates.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace host {

// Less the user's umask, as for any program's files.
inline constexpr mode_t kNewFileMode = 0666;

// 0 when every byte went out (an interrupted write goes on), otherwise the
// errno; EIO for a write that took nothing.
int WriteAll(int fd, const void* bytes, size_t size);

// Creates `path`, which must not exist, for writing: the descriptor, or -1
// with errno set.
int CreateNewFile(const char* path);

// Creates `path`, which must not exist, holding exactly the bytes: 0, or the
// errno with nothing left under path. *created, when given, says whether the
// file had been made before it failed.
int WriteNewFile(const char* path, const void* bytes, size_t size, bool* created = nullptr);

}  // namespace host
