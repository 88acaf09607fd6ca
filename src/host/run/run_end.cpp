// SPDX-License-Identifier: GPL-2.0-or-later
// The one end for a failure of the host.
#include "host/run/run_end.h"

#include "intro/intro.h"
#include "pc/machine.h"

namespace host {

void StopTheRun() {
  intro::EraseScratchFilesHeld();
  pc::Terminate(kHostFailureExitCode);
}

}  // namespace host
