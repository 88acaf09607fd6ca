// SPDX-License-Identifier: GPL-2.0-or-later
// The name that leads every message of the host ("vitreous: cannot write
// ..."): each program's main sets its own before anything speaks.
#pragma once

namespace host {

// Keeps `name` (a string that outlives the program, e.g. a literal).
void SetProgramName(const char* name);
// The name set, "vitreous" until one is.
const char* ProgramName();
// Says "<the name>: <line>" and a line feed on standard error.
void Say(const char* line);

}  // namespace host
