// The stop request: one lock-free atomic, safe to set from a handler.
#include "signals.h"

#include <atomic>
#include <csignal>

namespace hscplay {
namespace {

std::atomic<int> g_stop_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);

void OnStopSignal(int signal_number) {
  g_stop_signal.store(signal_number, std::memory_order_relaxed);
}

}  // namespace

void InstallStopSignals() {
  // Past the file-size limit (ulimit -f) a write then fails with EFBIG and is
  // reported like a full disk, instead of the signal killing the program
  // between a half-written file and its temporary name.
  std::signal(SIGXFSZ, SIG_IGN);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old {};
    if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(s, &action, nullptr);
  }
}

int StopSignal() {
  return g_stop_signal.load(std::memory_order_relaxed);
}

}  // namespace hscplay
