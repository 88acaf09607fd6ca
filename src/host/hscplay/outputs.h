// SPDX-License-Identifier: GPL-2.0-or-later
// Where a run's renderings go: the names asked for, or, for a directory, one
// file per module named after it. Every output of the run is checked before
// the first is made; the capture then writes each under a hidden name beside
// it and gives it its name when whole (headers finished at the end or on a
// stop signal), or removes it (when a write failed). Only a regular file is
// ever replaced, only with --force, and only by a whole file.
#pragma once

#include <string>
#include <vector>

#include "host/capture/capture.h"
#include "host/hscplay/options.h"

namespace hscplay {

// Whether an output value names a directory: it ends in '/' or is one.
bool NamesDirectory(const std::string& value);
// The output of `module_path` for value (a file, or a directory to put
// "<module name without extension><extension>" in).
std::string OutputPath(const std::string& value, const std::string& module_path,
                       const char* extension);

enum class OutputsCheck {
  kFine,
  kClash,    // two outputs are one file, or one lies inside the other
  kRefused,  // an output is one of the modules, or stands where it may not be replaced
};

// Every output of every module against the others, against the modules, and
// against what stands at its name; one line on stderr unless kFine. Nothing
// is made or removed.
OutputsCheck CheckOutputs(const Options& options);

// Makes the output directories named with a trailing '/' that are missing
// (with their parents); false with one line on stderr. `made` gets what was
// made, outermost first.
bool MakeOutputDirectories(const Options& options, std::vector<std::string>& made);
// Takes away those of `made` that are still empty.
void RemoveEmptyDirectories(const std::vector<std::string>& made);

// The capture's paths for one module. False (one line on stderr) when one
// may not be made: a file exists there and --force was not given, or what
// stands there is not a regular file. With --force the capture replaces an
// existing regular file once its new file is whole.
bool PlanOutputs(const Options& options, const std::string& module_path,
                 host::CaptureOptions& capture);

}  // namespace hscplay
