// SPDX-License-Identifier: GPL-2.0-or-later
// Where the video encoder module is looked for.
#pragma once

#include <string>
#include <vector>

namespace host {

// The folders the module is looked for in, in order, for the program whose
// real path is `program`: its own folder (a build), then
// `installed_relative` from there (an installed tree, wherever it was moved),
// then `installed_absolute` (where this build installs it: the one trace
// left to a hard link elsewhere, whose path is the link's own). Each
// normalised (no "." or ".."), and each named once.
std::vector<std::string> EncoderModuleFolders(const std::string& program,
                                              const std::string& installed_relative,
                                              const std::string& installed_absolute);

// The module's path in the first of the folders that holds it; empty when
// none does.
std::string FindEncoderModule(const std::vector<std::string>& folders, const std::string& file);

}  // namespace host
