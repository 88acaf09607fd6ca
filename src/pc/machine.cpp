// Standard output, the heap, termination, the run-time error and the break
// request of the emulated PC.
#include "pc/machine.h"

#include <unistd.h>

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
volatile std::sig_atomic_t g_break_requested = 0;

void OnBreakSignal(int) {
  g_break_requested = 1;
}

}  // namespace

bool ConsoleWrite(const char* bytes, size_t count) {
  size_t done = 0;
  while (done < count) {
    ssize_t n = ::write(STDOUT_FILENO, bytes + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

void* HeapAllocate(size_t bytes) {
  if (g_heap.allocations_until_failure > 0 && --g_heap.allocations_until_failure == 0)
    return nullptr;
  return std::malloc(bytes);
}

void HeapFree(void* block) {
  std::free(block);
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
  char line[48];
  int n = std::snprintf(line, sizeof line, "Runtime error %03u at %04X:%04X.\r\n", error, segment,
                        offset);
  ConsoleWrite(line, static_cast<size_t>(n));
  Terminate(error);
}

void RequestBreak() {
  g_break_requested = 1;
}

void InstallBreakHandlers() {
  struct sigaction action = {};
  action.sa_handler = OnBreakSignal;
  sigemptyset(&action.sa_mask);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal_number, &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);  // a closed standard output is a failed write, not a kill
}

void CheckBreak() {
  if (g_break_requested) Terminate(kBreakExitCode);
}

}  // namespace pc
