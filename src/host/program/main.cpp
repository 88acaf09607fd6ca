// SPDX-License-Identifier: GPL-2.0-or-later
// The host program `intro`: reads the host's own options and runs the system
// on the emulated PC, in the window or headless. Standard output carries only
// the system's own lines; the host speaks on standard error.
#include <cstdio>
#include <optional>
#include <string>

#include "host/output/program_name.h"
#include "host/output/standard_descriptors.h"
#include "host/run/directory_lock.h"
#include "host/run/headless_run.h"
#include "host/run/options.h"
#include "host/run/run_end.h"
#include "host/run/run_tap.h"
#include "host/sdl/live_run.h"
#include "host/video/video_options.h"
#include "host/video/video_tap.h"
#include "pc/machine.h"

int main(int argc, char** argv) {
  host::SetProgramName("vitreous");
  // First of all: a signal from now on is a break (exit code 255), never a kill.
  pc::InstallBreakHandlers();
  // Before anything is opened, so no file of the run takes 0, 1 or 2.
  if (!host::ReopenClosedStandardDescriptors()) return host::kHostFailureExitCode;
  std::string error;
  std::optional<host::Options> options = host::ParseOptions(argc, argv, &error);
  // The video options are the video writer's to read; a bad request is
  // refused as any bad option is, before anything runs.
  if (!options || !host::ReadVideoRequest(*options, &error)) {
    std::fprintf(stderr, "%s: %s\n%s", host::ProgramName(), error.c_str(), host::kUsage);
    return host::kUsageExitCode;
  }
  if (options->help || options->version) {
    // Asked for, it is the answer: on standard output, like any program's.
    if (options->help)
      std::fputs(host::kUsage, stdout);
    else
      std::fputs("vitreous " PACKAGE_VERSION "\n", stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
      host::Say("cannot write to standard output");
      return host::kHostFailureExitCode;
    }
    return 0;
  }
  // Held for the run's life, headless or live, from before the start line.
  if (!host::LockCurrentDirectory(&error)) {
    host::Say(error.c_str());
    return host::kHostFailureExitCode;
  }
  host::SetRunTap(&host::kVideoRunTap);
  return options->headless ? host::RunHeadless(*options) : host::RunLive(*options);
}
