// --info: what a module holds and how long it plays, without playing it.
#pragma once

#include <string>

#include "hsc/hsc_length.h"
#include "module_file.h"

namespace hscplay {

// The report, several lines, each ending in '\n'.
std::string InfoText(const std::string& path, const Module& module,
                     const hsc::HscSongLength& length);

}  // namespace hscplay
