// SPDX-License-Identifier: GPL-2.0-or-later
// The scripted Esc.
#include "host/run/esc_schedule.h"

#include "pc/clock.h"
#include "pc/host_hooks.h"
#include "pc/scripted_keys.h"

namespace host {
namespace {

constexpr double kDefaultEscSeconds = 8.0;   // of the lens scene, machine pace
constexpr long kDefaultEscLensFrames = 300;  // frame pace

pc::EmuTime Seconds(double s) {
  return static_cast<pc::EmuTime>(s * pc::kPsPerSecond);
}

}  // namespace

void ScheduleEsc(const Options& options, bool unattended) {
  if (options.esc_at_seconds) {
    pc::KeyboardScheduleEscAt(Seconds(*options.esc_at_seconds));
  } else if (options.esc_after_frames) {
    pc::KeyboardEscAtSample(*options.esc_after_frames);
  } else if (unattended && options.pace == pc::Pace::kFrame) {
    pc::KeyboardEscAtSample(kDefaultEscLensFrames);
  } else if (unattended) {
    pc::KeyboardEscAfterFirstSample(Seconds(kDefaultEscSeconds));
  }
}

}  // namespace host
