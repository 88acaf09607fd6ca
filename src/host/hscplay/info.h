// --info: what a module holds and how long it plays, without playing it.
#pragma once

#include <string>

#include "host/hscplay/module_file.h"
#include "hsc/hsc_length.h"

namespace hscplay {

// The report, several lines, each ending in '\n'.
std::string InfoText(const std::string& path, const Module& module,
                     const hsc::HscSongLength& length);

}  // namespace hscplay
