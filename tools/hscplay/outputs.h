// Where a module's renderings go: the names asked for, or, for a directory,
// one file per module named after it. The capture writes them in place and
// leaves each one whole (headers finished at the end or on a stop signal) or
// removed (when a write failed); a file already there is never replaced
// without --force.
#pragma once

#include <string>

#include "host/core/capture.h"
#include "options.h"

namespace hscplay {

// Whether an output value names a directory: it ends in '/' or is one.
bool NamesDirectory(const std::string& value);
// The output of `module_path` for value (a file, or a directory to put
// "<module name without extension><extension>" in).
std::string OutputPath(const std::string& value, const std::string& module_path,
                       const char* extension);

// The capture's paths for one module. False (one line on stderr) when one
// exists and --force was not given; with --force an existing file (not a
// directory) is removed here, just before the capture makes it anew.
bool PlanOutputs(const Options& options, const std::string& module_path,
                 host::CaptureOptions& capture);

}  // namespace hscplay
