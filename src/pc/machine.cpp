// SPDX-License-Identifier: GPL-2.0-or-later
// Standard output, the heap, termination, the run-time error and the break
// request of the emulated PC.
#include "pc/machine.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "pc/devices.h"
#include "pc/test_seams.h"

namespace pc {
namespace {

constexpr int kBreakExitCode = 255;

struct HeapState {
  int allocations_until_failure = 0;  // 0: none fails
};
HeapState g_heap;
// Host memory, so no reset of the machine forgets a block still held.
int64_t g_heap_blocks_in_use = 0;
// Set by signal handlers and by the display thread, read by the emulation: a
// lock-free atomic is safe for both.
std::atomic<bool> g_break_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free);
// How the program is ending, for the host's exit hooks.
uint16_t g_run_error = 0;
bool g_console_write_failed = false;

void OnBreakSignal(int) {
  g_break_requested.store(true);
}

// A signal that was ignored when the program started (nohup's SIGHUP, the
// SIGINT of a background job) was meant to be ignored, and stays so.
void CatchUnlessIgnored(int signal_number, const struct sigaction& action) {
  struct sigaction inherited = {};
  if (sigaction(signal_number, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) return;
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

namespace {

bool WriteAll(int fd, const char* bytes, size_t count) {
  size_t done = 0;
  while (done < count) {
    ssize_t n = ::write(fd, bytes + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool ConsoleWrite(const char* bytes, size_t count) {
  if (WriteAll(STDOUT_FILENO, bytes, count)) return true;
  g_console_write_failed = true;
  return false;
}

bool ConsoleWriteFailed() {
  return g_console_write_failed;
}

bool ErrorConsoleWrite(const char* bytes, size_t count) {
  return WriteAll(STDERR_FILENO, bytes, count);
}

bool HasCoprocessor() {
  return true;
}

void* HeapAllocate(size_t bytes) {
  if (g_heap.allocations_until_failure > 0 && --g_heap.allocations_until_failure == 0)
    return nullptr;
  void* block = std::malloc(bytes);
  if (block) ++g_heap_blocks_in_use;
  return block;
}

void HeapFree(void* block) {
  if (block) --g_heap_blocks_in_use;
  std::free(block);
}

int64_t HeapBlocksInUse() {
  return g_heap_blocks_in_use;
}

void FailAllocationAfter(int n) {
  g_heap.allocations_until_failure = n;
}

void ResetHeap() {
  g_heap = HeapState{};
}

[[noreturn]] void Terminate(int exit_code) {
  RunExitHooks();
  std::fflush(nullptr);
  std::_Exit(exit_code);
}

[[noreturn]] void RunError(uint16_t error, uint16_t segment, uint16_t offset) {
  g_run_error = error;
  char line[48];
  int n = std::snprintf(line, sizeof line, "Runtime error %03u at %04X:%04X.\r\n", error, segment,
                        offset);
  ConsoleWrite(line, static_cast<size_t>(n));
  Terminate(error);
}

uint16_t RunErrorRaised() {
  return g_run_error;
}

void RequestBreak() {
  g_break_requested.store(true);
}

void InstallBreakHandlers() {
  struct sigaction action = {};
  action.sa_handler = OnBreakSignal;
  sigemptyset(&action.sa_mask);
  sigset_t taken;
  sigemptyset(&taken);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    CatchUnlessIgnored(signal_number, action);
    sigaddset(&taken, signal_number);
  }
  // Blocked by whoever started the program, a break would never arrive; one
  // already pending from before the start arrives now, as a break.
  sigprocmask(SIG_UNBLOCK, &taken, nullptr);
  std::signal(SIGPIPE, SIG_IGN);  // a closed standard output is a failed write, not a kill
  std::signal(SIGXFSZ, SIG_IGN);  // a file past the size limit is a failed write, not a kill
}

void CheckBreak() {
  if (g_break_requested.load()) Terminate(kBreakExitCode);
}

}  // namespace pc
