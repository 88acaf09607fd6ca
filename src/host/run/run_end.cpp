// SPDX-License-Identifier: GPL-2.0-or-later
// The one end for a failure of the host, and its exit hooks.
#include "host/run/run_end.h"

#include <cstdio>

#include "host/output/program_name.h"
#include "intro/intro.h"
#include "pc/host_hooks.h"
#include "pc/machine.h"

namespace host {

void StopTheRun() {
  intro::EraseScratchFilesHeld();
  pc::Terminate(kHostFailureExitCode);
}

bool AddHostExitHook(void (*hook)()) {
  if (pc::AddExitHook(hook)) return true;
  Say("no room for another exit hook");
  return false;
}

}  // namespace host
