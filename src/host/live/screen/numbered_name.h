// SPDX-License-Identifier: GPL-2.0-or-later
// The names the live screen's captures are written under: intro-000.EXT to
// intro-999.EXT in the current directory (Ctrl+F5's pictures, Alt+F5's
// videos).
#pragma once

#include <string>

namespace host {

inline constexpr int kNumberedNames = 1000;  // intro-000 .. intro-999

// "intro-NNN.<extension>", for 0 <= n < kNumberedNames.
std::string NumberedName(int n, const char* extension);

// The first numbered name that nothing in the current directory has (not
// even a dangling link); empty when all are taken.
std::string FirstFreeNumberedName(const char* extension);

}  // namespace host
