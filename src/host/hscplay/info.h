// SPDX-License-Identifier: GPL-2.0-or-later
// --info: what a module holds and how long it plays, without playing it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/hscplay/module_file.h"
#include "hsc/hsc_length.h"

namespace hscplay {

// Instrument `index` of the module's 128 records as the report shows it:
// a line of its own settings and one per operator; none for an empty record.
std::vector<std::string> InstrumentLines(const uint8_t* module, int index);

// The report, several lines, each ending in '\n'.
std::string InfoText(const std::string& path, const Module& module,
                     const hsc::HscSongLength& length);

}  // namespace hscplay
