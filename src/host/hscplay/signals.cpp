// SPDX-License-Identifier: GPL-2.0-or-later
// The signals' notes: lock-free atomics, safe to set from a handler.
#include "host/hscplay/signals.h"

#include <atomic>
#include <csignal>

namespace hscplay {
namespace {

std::atomic<int> g_stop_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);

struct LiveSignals {
  std::atomic<bool> stop_request{false};
  std::atomic<bool> continued{false};
  bool stop_ignored = false;  // SIGTSTP was ignored when the program started
};
LiveSignals g_live_signals;
static_assert(std::atomic<bool>::is_always_lock_free);

void OnStopSignal(int signal_number) {
  g_stop_signal.store(signal_number, std::memory_order_relaxed);
}

void OnLiveSignal(int signal_number) {
  if (signal_number == SIGTSTP) g_live_signals.stop_request.store(true);
  if (signal_number == SIGCONT) g_live_signals.continued.store(true);
}

bool Ignored(int signal_number) {
  struct sigaction old {};
  return sigaction(signal_number, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
}

void Handle(int signal_number, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

void InstallStopSignals() {
  // Past the file-size limit (ulimit -f) a write then fails with EFBIG and is
  // reported like a full disk, instead of the signal killing the program
  // between a half-written file and its temporary name.
  std::signal(SIGXFSZ, SIG_IGN);
  for (int s : {SIGINT, SIGTERM, SIGHUP})
    if (!Ignored(s)) Handle(s, OnStopSignal, 0);
}

int StopSignal() {
  return g_stop_signal.load(std::memory_order_relaxed);
}

void InstallLiveSignals() {
  g_live_signals.stop_ignored = Ignored(SIGTSTP);
  if (!g_live_signals.stop_ignored) Handle(SIGTSTP, OnLiveSignal, SA_RESTART);
  Handle(SIGCONT, OnLiveSignal, SA_RESTART);
}

bool TakeStopRequest() {
  return g_live_signals.stop_request.exchange(false);
}

bool TakeContinued() {
  return g_live_signals.continued.exchange(false);
}

bool StopAllowed() {
  return !g_live_signals.stop_ignored;
}

void StopProgram() {
  if (!StopAllowed()) return;
  // The default action for the moment of one raise; a SIGTSTP that comes
  // meanwhile stops the program just the same.
  Handle(SIGTSTP, SIG_DFL, 0);
  std::raise(SIGTSTP);
  Handle(SIGTSTP, OnLiveSignal, SA_RESTART);
}

}  // namespace hscplay
