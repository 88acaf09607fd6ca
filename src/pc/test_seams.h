// SPDX-License-Identifier: GPL-2.0-or-later
// The ways tests reach into the emulated PC's devices: a failing heap, a
// faulty disk (Esc pressed on a script is pc/scripted_keys.h). They are
// armed after ResetMachine, which disarms them all.
#pragma once

#include <cstdint>

#include "pc/emulated_side.h"

namespace pc {

// The n-th allocation from now on (n >= 1) fails; 0 disarms.
void FailAllocationAfter(int n);
// Heap blocks handed out and not yet freed since the process started (no
// reset clears it: the blocks are the host's memory).
int64_t HeapBlocksInUse();

// Called before each DOS file operation with the file's name; a non-zero
// result is given back as that operation's error, and the operation is not
// done. For kWrite, a result of kDosShortWrite makes the write store nothing.
enum class DosOp { kCreate, kOpen, kRead, kWrite, kClose, kErase };
inline constexpr uint16_t kDosShortWrite = 0xFFFF;
using DosFaultHook = uint16_t (*)(DosOp op, const char* name);
void SetDosFaultHook(DosFaultHook hook);

}  // namespace pc
