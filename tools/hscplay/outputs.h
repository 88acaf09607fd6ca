// Where a module's renderings go: the names asked for (or, for a directory,
// one named after the module), written under temporary names beside them and
// renamed into place only when complete, so a name asked for only ever holds
// a whole file — and, without --force, never replaces one.
#pragma once

#include <string>

#include "host/core/capture.h"
#include "options.h"

namespace hscplay {

struct OutputSet {
  host::CaptureOptions final_paths;  // as the user will find them
  host::CaptureOptions temp_paths;   // what the capture writes
};

// Whether an output value names a directory: it ends in '/' or is one.
bool NamesDirectory(const std::string& value);
// The output of `module_path` for value (a file, or a directory to put
// "<module name without extension><extension>" in).
std::string OutputPath(const std::string& value, const std::string& module_path,
                       const char* extension);

// The names for one module; false (with one line on stderr) when a final name
// exists and --force was not given.
bool PlanOutputs(const Options& options, const std::string& module_path, OutputSet& set);
// Renames every temporary file into place; false (one line on stderr; the
// temporary files removed) when one cannot be put there.
bool CommitOutputs(const OutputSet& set, bool force);
// Removes every temporary file that is left.
void DiscardOutputs(const OutputSet& set);

}  // namespace hscplay
