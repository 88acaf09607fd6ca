// SPDX-License-Identifier: GPL-2.0-or-later
// The emulated PC's disk: the DOS file services of the machine's contract
// (pc/contract/files.h) in the host's current directory. A name that two or
// more entries answer to (DORL.PAL beside dorl.pal) is refused as access
// denied by every operation. Symbolic links are never followed. A read-only
// file or file system is access denied. A fault seam for tests is in
// pc/test_seams.h. The page keeps its disk in memory instead
// (host/web/page_disk.cpp).
#pragma once

#include <cstdint>

#include "pc/contract/files.h"
#include "pc/emulated_side.h"

namespace pc {

// Host error number (errno) to DOS error number.
uint16_t DosErrorFromErrno(int host_errno);

}  // namespace pc
