// SPDX-License-Identifier: GPL-2.0-or-later
// The shown frame and its changes.
#include "host/live/screen/shown_frame.h"

#include <utility>

namespace host {
namespace {

constexpr int64_t kCursorBlinkHalfFrames = 8;

}  // namespace

bool ShownFrameRefresh(ShownFrame& shown, pc::EmuTime refresh_time) {
  bool changed = false;
  shown.taken->time = shown.frame->time;
  if (PresenterTake(refresh_time, shown.taken.get())) {
    changed = !FrameCopyShows(*shown.frame, FrameCopyView(*shown.taken));
    std::swap(shown.frame, shown.taken);
  }
  const bool cursor = CursorBlinkVisible(refresh_time);
  if (cursor != shown.cursor_visible && shown.frame->mode == pc::kModeText03h) changed = true;
  shown.cursor_visible = cursor;
  return changed;
}

bool CursorBlinkVisible(pc::EmuTime t) {
  const pc::EmuTime frame_ps = pc::RetraceStart(1) - pc::RetraceStart(0);
  return (t / frame_ps / kCursorBlinkHalfFrames) % 2 == 0;
}

}  // namespace host
