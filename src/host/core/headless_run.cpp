// The headless run's set-up.
#include "host/core/headless_run.h"

#include "host/core/recorder.h"
#include "host/core/taps.h"
#include "intro/intro.h"
#include "pc/host_hooks.h"
#include "pc/machine.h"

namespace host {
namespace {

// Runs the intro unattended: the machine, the taps, the frame sink and the scripted Esc are all
// set up before IntroMain, and what the taps report at the end becomes the exit code.
constexpr int kHostFailureExitCode = 1;

}  // namespace

int RunHeadless(const Options& options) {
  pc::InstallBreakHandlers();
  pc::DetachHost();
  pc::SetPace(options.pace);
  pc::ResetMachine();

  if (!StartTaps(options)) return kHostFailureExitCode;
  if (!options.record_dir.empty()) pc::SetFrameSink(RecorderAddFrame);
  ScheduleEsc(options, /*unattended=*/true);

  IntroMain();
  pc::Terminate(FinishTaps() ? 0 : kHostFailureExitCode);
}

}  // namespace host
