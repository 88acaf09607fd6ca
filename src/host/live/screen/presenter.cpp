// SPDX-License-Identifier: GPL-2.0-or-later
// The frame slots between the emulation thread and the window thread. One
// short lock guards them: each side only copies one frame (at most 69 KB)
// under it.
#include "host/live/screen/presenter.h"

#include <cstring>
#include <mutex>

namespace host {
namespace {

struct PresenterState {
  std::mutex lock;
  FrameCopy slots[kLiveFrameSlots];
};
PresenterState g_presenter;

}  // namespace

int ChooseFrame(const pc::EmuTime* times, int count, pc::EmuTime shown_time,
                pc::EmuTime refresh_time) {
  int chosen = -1;
  for (int i = 0; i < count; ++i) {
    const pc::EmuTime t = times[i];
    if (t == kNoFrame || t <= shown_time || t > refresh_time) continue;
    if (chosen < 0 || t > times[chosen]) chosen = i;
  }
  return chosen;
}

void PresenterOffer(const pc::FrameView& frame) {
  std::lock_guard<std::mutex> hold(g_presenter.lock);
  // The oldest slot goes: the window never needs a frame older than the one
  // due now, and the emulation is at most one retrace ahead of that.
  FrameCopy* oldest = &g_presenter.slots[0];
  for (FrameCopy& slot : g_presenter.slots) {
    if (slot.time < oldest->time) oldest = &slot;
  }
  FrameCopyTake(*oldest, frame);
}

bool PresenterTake(pc::EmuTime refresh_time, FrameCopy* shown) {
  std::lock_guard<std::mutex> hold(g_presenter.lock);
  pc::EmuTime times[kLiveFrameSlots];
  for (int i = 0; i < kLiveFrameSlots; ++i) times[i] = g_presenter.slots[i].time;
  const int chosen = ChooseFrame(times, kLiveFrameSlots, shown->time, refresh_time);
  if (chosen < 0) return false;
  std::memcpy(shown, &g_presenter.slots[chosen], sizeof(FrameCopy));
  return true;
}

void PresenterReset() {
  std::lock_guard<std::mutex> hold(g_presenter.lock);
  for (FrameCopy& slot : g_presenter.slots) slot.time = kNoFrame;
}

}  // namespace host
