// The host program `intro`: reads the host's own options and runs the system
// on the emulated PC, in the window or headless. Standard output carries only
// the system's own lines; the host speaks on standard error.
#include <cstdio>
#include <optional>
#include <string>

#include "host/core/headless_run.h"
#include "host/core/options.h"
#include "host/sdl/live_run.h"

namespace {

constexpr int kUsageExitCode = 2;

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  std::optional<host::Options> options = host::ParseOptions(argc, argv, &error);
  if (!options) {
    std::fprintf(stderr, "intro: %s\n%s", error.c_str(), host::kUsage);
    return kUsageExitCode;
  }
  if (options->help) {
    std::fputs(host::kUsage, stderr);
    return 0;
  }
  return options->headless ? host::RunHeadless(*options) : host::RunLive(*options);
}
