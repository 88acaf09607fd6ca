// SPDX-License-Identifier: GPL-2.0-or-later
// The names of a recording's frames.
#pragma once

#include <cstdint>
#include <string>

namespace host {

// Frame n's file name with its extension: six digits up to 999999
// ("000042.png"), as every recording has been named. From frame 1,000,000
// on a letter for the count of digits comes first, 'a' for seven, 'b' for
// eight ("a1000000.png", "b10000000.png"): it sorts after every digit, so
// the names sort in the frames' order throughout, where a seventh digit
// alone would put 1000000 between 099999 and 100000.
std::string FrameFileName(uint32_t frame, const char* extension);

}  // namespace host
