// SPDX-License-Identifier: GPL-2.0-or-later
// The headless run's set-up.
#include "host/run/headless_run.h"

#include "host/record/recorder.h"
#include "host/run/end_notes.h"
#include "host/run/esc_schedule.h"
#include "host/run/recording_taps.h"
#include "host/run/run_end.h"
#include "host/run/run_tap.h"
#include "intro/intro.h"
#include "pc/host_hooks.h"
#include "pc/machine.h"

namespace host {

int RunHeadless(const Options& options) {
  pc::DetachHost();
  pc::SetPace(options.pace);
  pc::ResetMachine();
  if (!AddEndNotes()) return kHostFailureExitCode;

  if (!StartRunTap(options)) return kHostFailureExitCode;
  if (!StartTaps(options)) {
    CancelRunTap();
    return kHostFailureExitCode;
  }
  pc::SetFrameSink(FrameSinkWithRunTap(options.record_dir.empty() ? nullptr : RecorderAddFrame));
  ScheduleEsc(options, /*unattended=*/true);

  intro::IntroMain();
  const bool taps_whole = FinishTaps();
  const bool tap_whole = FinishRunTap();
  pc::Terminate(taps_whole && tap_whole ? 0 : kHostFailureExitCode);
}

}  // namespace host
