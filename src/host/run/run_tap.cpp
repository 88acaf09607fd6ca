// The tap of a higher layer, and the frame sink that feeds it.
#include "host/run/run_tap.h"

#include <cstring>

#include "pc/vga.h"

namespace host {
namespace {

// The screen as the last frame showed it: only what its mode displays.
struct ShownScreen {
  bool any = false;
  uint8_t mode = 0;
  uint8_t memory[pc::kDisplayBytes] = {};  // display memory, or the text memory's first bytes
  uint8_t dac[pc::kDacBytes] = {};
};
static_assert(pc::kTextBytes <= pc::kDisplayBytes);

struct RunTapState {
  const RunTap* tap = nullptr;
  bool started = false;
  pc::FrameSink own = nullptr;
  ShownScreen shown;
};
RunTapState g_run_tap;

const uint8_t* MemoryShown(const pc::FrameView& frame) {
  return frame.mode == pc::kModeGraphics13h ? frame.display : frame.text;
}

size_t MemoryBytes(uint8_t mode) {
  return mode == pc::kModeGraphics13h ? pc::kDisplayBytes : pc::kTextBytes;
}

void Keep(const pc::FrameView& frame) {
  ShownScreen& s = g_run_tap.shown;
  s.any = true;
  s.mode = frame.mode;
  std::memcpy(s.memory, MemoryShown(frame), MemoryBytes(frame.mode));
  std::memcpy(s.dac, frame.dac, pc::kDacBytes);
}

bool IsShown(const pc::FrameView& frame) {
  const ShownScreen& s = g_run_tap.shown;
  return s.any && s.mode == frame.mode &&
         std::memcmp(s.memory, MemoryShown(frame), MemoryBytes(frame.mode)) == 0 &&
         std::memcmp(s.dac, frame.dac, pc::kDacBytes) == 0;
}

void BothSinks(const pc::FrameView& frame) {
  Keep(frame);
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
  g_run_tap.shown.any = false;
  return own || g_run_tap.started ? BothSinks : nullptr;
}

void HandOverFinalFrame() {
  if (!g_run_tap.own && !g_run_tap.started) return;
  const pc::FrameView now{pc::NextRetraceStart(pc::Now()), pc::VideoMode(), pc::DisplayMemory(),
                          pc::TextMemory(), pc::DacContents()};
  if (IsShown(now)) return;
  BothSinks(now);
}

}  // namespace host
