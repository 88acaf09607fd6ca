// SPDX-License-Identifier: GPL-2.0-or-later
// The host's output files must keep clear of the program's scratch files:
// an output created under one of their names (any case) in the current
// directory would be refused by the program only after it was made.
#pragma once

#include <string>

namespace host {

// True when path names one of the seven scratch files of the current
// directory, in any case and however the directory is spelt ("DORL.PAL",
// "./title.pix", the directory's absolute path, a link to it).
bool NamesScratchFileHere(const std::string& path);
// False, said for `option`, when path names one of them (refused before
// anything is made: the program would take the file for a foreign one of
// its scratch names only after the output had created it).
[[nodiscard]] bool ClearOfScratchFiles(const char* option, const std::string& path);

}  // namespace host
