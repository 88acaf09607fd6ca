// SPDX-License-Identifier: GPL-2.0-or-later
// Keeps the program's scratch files from ever replacing a file of the user's.
#pragma once

namespace intro {

// Before anything is written: a file under any of the seven scratch names
// that is neither byte for byte what the program would put there nor the
// start of it (a leftover of an earlier run is, cut short or empty after a
// full disk) ends the program with run-time error 5, and a hint on
// standard error names it. A link or a directory of a scratch name likewise,
// and so do two entries that answer to one scratch name (DORL.PAL beside
// dorl.pal). Leftovers that are taken over are named in one line on
// standard error.
void CheckScratchNamesFree();

}  // namespace intro
