// SPDX-License-Identifier: GPL-2.0-or-later
// The tap of a higher layer, and the frame sink that feeds it.
#include "host/run/run_tap.h"

#include "host/picture/frame_copy.h"
#include "pc/vga.h"

namespace host {
namespace {

struct RunTapState {
  const RunTap* tap = nullptr;
  bool started = false;
  pc::FrameSink own = nullptr;
  FrameCopy shown;  // the last frame handed over
  bool any_frame = false;
};
RunTapState g_run_tap;

void BothSinks(const pc::FrameView& frame) {
  g_run_tap.any_frame = true;
  if (!g_run_tap.own && !g_run_tap.started) return;
  FrameCopyTake(g_run_tap.shown, frame);
  if (g_run_tap.own) g_run_tap.own(frame);
  if (g_run_tap.started) g_run_tap.tap->add_frame(frame);
}

}  // namespace

void SetRunTap(const RunTap* tap) {
  g_run_tap = RunTapState{};
  g_run_tap.tap = tap;
}

bool StartRunTap(const Options& options) {
  if (!g_run_tap.tap) return true;
  g_run_tap.started = g_run_tap.tap->start(options);
  return g_run_tap.started;
}

bool FinishRunTap() {
  if (!g_run_tap.started) return true;
  g_run_tap.started = false;
  return g_run_tap.tap->finish();
}

void CancelRunTap() {
  if (!g_run_tap.started) return;
  g_run_tap.started = false;
  g_run_tap.tap->cancel();
}

pc::FrameSink FrameSinkWithRunTap(pc::FrameSink own) {
  g_run_tap.own = own;
  g_run_tap.shown.time = kNoFrame;
  g_run_tap.any_frame = false;
  return BothSinks;
}

bool AnyFrameHandedOver() {
  return g_run_tap.any_frame;
}

void HandOverFinalFrame() {
  if (!g_run_tap.own && !g_run_tap.started) return;
  const pc::FrameView now{pc::NextRetraceStart(pc::Now()), pc::VideoMode(), pc::DisplayMemory(),
                          pc::TextMemory(), pc::DacContents()};
  if (FrameCopyShows(g_run_tap.shown, now)) return;
  BothSinks(now);
}

}  // namespace host
