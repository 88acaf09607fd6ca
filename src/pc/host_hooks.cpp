// SPDX-License-Identifier: GPL-2.0-or-later
// The host's attachments and the calls through which the devices reach them.
#include "pc/host_hooks.h"

#include "pc/devices.h"

namespace pc {
namespace {

struct OplListener {
  OplWriteListener call;
  void* context;
};

struct HostHooks {
  Pace pace = Pace::kMachine;
  FrameSink sink = nullptr;
  Pacer pacer = nullptr;
  RetraceStep retrace_step = nullptr;
  OplListener opl_listeners[kMaxOplListeners] = {};
  int opl_listener_count = 0;
  void (*exit_hooks[kMaxExitHooks])() = {};
  int exit_hook_count = 0;
  bool exiting = false;
};
HostHooks g_hooks;

}  // namespace

void SetPace(Pace pace) {
  g_hooks.pace = pace;
}
Pace CurrentPace() {
  return g_hooks.pace;
}
void SetFrameSink(FrameSink sink) {
  g_hooks.sink = sink;
}
void SetPacer(Pacer pacer) {
  g_hooks.pacer = pacer;
}
void SetRetraceStep(RetraceStep step) {
  g_hooks.retrace_step = step;
}

bool AddOplListener(OplWriteListener listener, void* context) {
  if (g_hooks.opl_listener_count == kMaxOplListeners) return false;
  g_hooks.opl_listeners[g_hooks.opl_listener_count++] = OplListener{listener, context};
  return true;
}

bool RemoveOplListener(OplWriteListener listener, void* context) {
  for (int i = 0; i < g_hooks.opl_listener_count; ++i) {
    const OplListener& l = g_hooks.opl_listeners[i];
    if (l.call != listener || l.context != context) continue;
    // The others keep their order.
    for (int j = i + 1; j < g_hooks.opl_listener_count; ++j)
      g_hooks.opl_listeners[j - 1] = g_hooks.opl_listeners[j];
    g_hooks.opl_listeners[--g_hooks.opl_listener_count] = OplListener{};
    return true;
  }
  return false;
}

bool AddExitHook(void (*hook)()) {
  if (g_hooks.exit_hook_count == kMaxExitHooks) return false;
  g_hooks.exit_hooks[g_hooks.exit_hook_count++] = hook;
  return true;
}

void DetachHost() {
  g_hooks = HostHooks{};
}

void HandFrameToHost(const FrameView& frame) {
  if (g_hooks.sink) g_hooks.sink(frame);
}

void HoldForHost(EmuTime emulated_now) {
  if (g_hooks.pacer) g_hooks.pacer(emulated_now);
  if (g_hooks.retrace_step) g_hooks.retrace_step(emulated_now);
}

void TellOplListeners(EmuTime time, uint8_t reg, uint8_t value) {
  for (int i = 0; i < g_hooks.opl_listener_count; ++i) {
    const OplListener& l = g_hooks.opl_listeners[i];
    l.call(l.context, time, reg, value);
  }
}

void RunExitHooks() {
  // A hook that itself ends the program must not run the hooks again.
  if (g_hooks.exiting) return;
  g_hooks.exiting = true;
  for (int i = g_hooks.exit_hook_count - 1; i >= 0; --i) g_hooks.exit_hooks[i]();
}

}  // namespace pc
