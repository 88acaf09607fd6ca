// SPDX-License-Identifier: GPL-2.0-or-later
#include "pc/contract/contract_cases.h"

#include <cstddef>
#include <cstring>

#include "pc/contract/display.h"
#include "pc/contract/files.h"
#include "pc/contract/machine.h"
#include "pc/contract/ports.h"
#include "pc/contract/timer.h"

namespace contract_test {
namespace {

// Puts the machine through its contract as a table of separate functions, each calling the
// services and checking what comes back. A check that fails returns its own source text at once,
// so a case yields nullptr only when every check in it held, and whatever follows a failed check,
// clean-up included, does not run. The file cases share one name and erase it themselves. Waits
// poll the input status port a bounded number of times, so a missing tick or retrace becomes a
// failed check and not an endless loop. AllCases hands out the table, and EndTheRun ends the
// program.
#define CONTRACT_CHECK(condition) \
  if (!(condition)) return #condition

constexpr char kName[] = "CONTRACT.TMP";
// Enough port reads to see several timer ticks (18.2 a second) and
// retraces (70 a second) on any machine; only a machine that broke the
// contract gets to the end of them.
constexpr uint32_t kMostPortReads = 5'000'000;

// Folds only the ASCII letters a to z, by taking 32 off: 'c' (99) becomes 'C' (67). Digits, dots
// and other characters must match exactly.
bool SameIgnoringCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    const char ca = (*a >= 'a' && *a <= 'z') ? static_cast<char>(*a - 32) : *a;
    const char cb = (*b >= 'a' && *b <= 'z') ? static_cast<char>(*b - 32) : *b;
    if (ca != cb) return false;
  }
  // The loop stops at the end of the shorter string, so the names match only if both ended there:
  // "AB" against "ABC" compares 0 with 'C' and fails.
  return *a == *b;
}

// Waits, reading the input status port, until done() holds; false when it
// never does.
bool WaitFor(bool (*done)()) {
  for (uint32_t i = 0; i < kMostPortReads; ++i) {
    if (done()) return true;
    // The value is dropped; counting reads bounds the wait without needing a clock.
    pc::InPort(pc::kInputStatusPort);
  }
  // One last look, since the final read of the loop comes after its check.
  return done();
}

bool InRetrace() {
  return (pc::InPort(pc::kInputStatusPort) & pc::kRetraceBit) != 0;
}

// A function of its own because WaitFor takes a plain function pointer and cannot be handed a
// negated InRetrace.
bool OutOfRetrace() {
  return !InRetrace();
}

const char* WrittenBytesAreReadBackUnderAnySpelling() {
  uint8_t bytes[600];
  // The pattern repeats only after 256 bytes, so data read back from a slightly wrong offset would
  // differ: it runs 1, 8, 15, and at i = 37 the value 260 wraps to 4.
  for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
  pc::DosHandle handle;
  uint16_t done = 0;
  CONTRACT_CHECK(pc::DosCreate(kName, &handle) == pc::kDosOk);
  CONTRACT_CHECK(pc::DosWrite(handle, bytes, sizeof bytes, &done) == pc::kDosOk);
  CONTRACT_CHECK(done == sizeof bytes);
  CONTRACT_CHECK(pc::DosClose(handle) == pc::kDosOk);

  pc::DosEntryName entries[pc::kDosEntriesListed];
  CONTRACT_CHECK(pc::DosEntriesNamed("contract.tmp", entries) == 1);
  // The machine may list the name in either case; only the letters themselves have to agree.
  CONTRACT_CHECK(SameIgnoringCase(entries[0].text, kName));

  CONTRACT_CHECK(pc::DosOpenRead("Contract.Tmp", &handle) == pc::kDosOk);
  // Room for all 700 bytes the two reads ask for, though the file holds only 600.
  uint8_t back[700];
  // Asking for more than is left is no error: the read stops at the end.
  CONTRACT_CHECK(pc::DosRead(handle, back, 400, &done) == pc::kDosOk && done == 400);
  // 300 asked, 600 - 400 = 200 delivered, placed right behind the first 400.
  CONTRACT_CHECK(pc::DosRead(handle, back + 400, 300, &done) == pc::kDosOk && done == 200);
  CONTRACT_CHECK(std::memcmp(back, bytes, sizeof bytes) == 0);
  // At the end of the file a read still succeeds, and only the count of 0 tells the caller that
  // nothing is left.
  CONTRACT_CHECK(pc::DosRead(handle, back, 10, &done) == pc::kDosOk && done == 0);
  CONTRACT_CHECK(pc::DosClose(handle) == pc::kDosOk);

  CONTRACT_CHECK(pc::DosErase("contract.TMP") == pc::kDosOk);
  CONTRACT_CHECK(pc::DosOpenRead(kName, &handle) == pc::kDosFileNotFound);
  CONTRACT_CHECK(pc::DosEntriesNamed(kName, entries) == 0);
  return nullptr;
}

const char* CreateEmptiesAFileThatIsThere() {
  pc::DosHandle handle;
  uint16_t done = 0;
  CONTRACT_CHECK(pc::DosCreate(kName, &handle) == pc::kDosOk);
  CONTRACT_CHECK(pc::DosWrite(handle, "full", 4, &done) == pc::kDosOk && done == 4);
  CONTRACT_CHECK(pc::DosClose(handle) == pc::kDosOk);
  // Created under another spelling and closed with nothing written, so the four bytes of "full"
  // would still be there if this only opened the file or made a second one.
  CONTRACT_CHECK(pc::DosCreate("contract.tmp", &handle) == pc::kDosOk);
  CONTRACT_CHECK(pc::DosClose(handle) == pc::kDosOk);
  char back[8];
  CONTRACT_CHECK(pc::DosOpenRead(kName, &handle) == pc::kDosOk);
  CONTRACT_CHECK(pc::DosRead(handle, back, sizeof back, &done) == pc::kDosOk && done == 0);
  CONTRACT_CHECK(pc::DosClose(handle) == pc::kDosOk);
  CONTRACT_CHECK(pc::DosErase(kName) == pc::kDosOk);
  return nullptr;
}

const char* FailuresAreTheirDosErrorNumbers() {
  pc::DosHandle handle;
  CONTRACT_CHECK(pc::DosOpenRead("NOSUCH.TMP", &handle) == pc::kDosFileNotFound);
  CONTRACT_CHECK(pc::DosErase("NOSUCH.TMP") == pc::kDosFileNotFound);
  // A missing directory has an error of its own, distinct from a missing file in a directory that
  // exists.
  CONTRACT_CHECK(pc::DosOpenRead("NODIR\\X.TMP", &handle) == pc::kDosPathNotFound);
  CONTRACT_CHECK(pc::DosCreate("NODIR\\X.TMP", &handle) == pc::kDosPathNotFound);
  pc::DosEntryName entries[pc::kDosEntriesListed];
  CONTRACT_CHECK(pc::DosEntriesNamed("NOSUCH.TMP", entries) == 0);

  // A handle once closed is no handle.
  CONTRACT_CHECK(pc::DosCreate(kName, &handle) == pc::kDosOk);
  CONTRACT_CHECK(pc::DosClose(handle) == pc::kDosOk);
  uint16_t done = 1;
  char byte = 0;
  CONTRACT_CHECK(pc::DosRead(handle, &byte, 1, &done) == pc::kDosInvalidHandle);
  CONTRACT_CHECK(pc::DosWrite(handle, &byte, 1, &done) == pc::kDosInvalidHandle);
  CONTRACT_CHECK(pc::DosClose(handle) == pc::kDosInvalidHandle);
  CONTRACT_CHECK(pc::DosErase(kName) == pc::kDosOk);
  return nullptr;
}

const char* HeapBlocksAreWholeAndApart() {
  constexpr size_t kSmall = 1'000;
  constexpr size_t kLarge = 40'000;
  auto* small = static_cast<uint8_t*>(pc::HeapAllocate(kSmall));
  auto* large = static_cast<uint8_t*>(pc::HeapAllocate(kLarge));
  CONTRACT_CHECK(small != nullptr && large != nullptr);
  CONTRACT_CHECK(reinterpret_cast<uintptr_t>(small) % alignof(uint32_t) == 0);
  CONTRACT_CHECK(reinterpret_cast<uintptr_t>(large) % alignof(uint32_t) == 0);
  // Both blocks are filled before either is looked at: if they overlapped, the second fill would
  // overwrite some of the first one's 0xA5 bytes.
  std::memset(small, 0xA5, kSmall);
  std::memset(large, 0x5A, kLarge);
  // The outcome is kept in a flag and checked only after the frees, so that a damaged block does
  // not leave both allocated.
  bool whole = true;
  for (size_t i = 0; i < kSmall; ++i) whole = whole && small[i] == 0xA5;
  for (size_t i = 0; i < kLarge; ++i) whole = whole && large[i] == 0x5A;
  pc::HeapFree(large);
  pc::HeapFree(small);
  // Freeing a null pointer has to be accepted and do nothing.
  pc::HeapFree(nullptr);
  CONTRACT_CHECK(whole);
  return nullptr;
}

// Volatile because the timer handlers change the counts while the main flow polls them; each look
// must read memory again.
volatile uint32_t g_first_ticks;
volatile uint32_t g_second_ticks;
void CountFirst() {
  g_first_ticks = g_first_ticks + 1;
}
void CountSecond() {
  g_second_ticks = g_second_ticks + 1;
}

// Waits for n starts of the vertical retrace; false when they do not come.
bool WaitForRetraces(int n) {
  // Waiting to be outside the retrace first means that one already under way is not counted as a
  // start.
  for (int i = 0; i < n; ++i)
    if (!WaitFor(OutOfRetrace) || !WaitFor(InRetrace)) return false;
  return true;
}

// The results are gathered in locals and checked only at the end, so no early return can leave a
// handler of this case installed.
const char* TheTimerHandlerRunsAtTicksUntilReplaced() {
  g_first_ticks = 0;
  g_second_ticks = 0;
  pc::SetTimerHandler(CountFirst);
  const bool first_ran = WaitFor([] { return g_first_ticks >= 2; });
  pc::SetTimerHandler(CountSecond);
  // Read after the replacement: a tick that came between the end of the wait and the new handler
  // still belongs to the first one and must not count against it.
  const uint32_t first_when_replaced = g_first_ticks;
  const bool second_ran = WaitFor([] { return g_second_ticks >= 2; });
  pc::SetTimerHandler(nullptr);
  const uint32_t second_when_removed = g_second_ticks;
  // Twenty retraces: more than four timer ticks.
  const bool retraces_came = WaitForRetraces(20);
  CONTRACT_CHECK(first_ran);
  CONTRACT_CHECK(second_ran);
  // Compared after the second handler's ticks and the twenty retraces, so a first handler still
  // being called would have raised its count by now.
  CONTRACT_CHECK(g_first_ticks == first_when_replaced);
  CONTRACT_CHECK(retraces_came);
  CONTRACT_CHECK(g_second_ticks == second_when_removed);
  return nullptr;
}

const char* PortsShowTheRetraceAndKeepTheDac() {
  CONTRACT_CHECK(WaitForRetraces(2));
  constexpr uint8_t kEntry = 200;
  // Each component fits the six bits (0 to 63) that a VGA DAC keeps, so it can come back
  // unchanged.
  const uint8_t colour[3] = {12, 34, 56};
  pc::OutPort(pc::kDacWriteIndexPort, kEntry);
  // The index is set once and the three components follow through one port, so the machine must
  // step from one to the next by itself, when writing and when reading.
  for (uint8_t component : colour) pc::OutPort(pc::kDacDataPort, component);
  pc::OutPort(pc::kDacReadIndexPort, kEntry);
  uint8_t back[3];
  for (uint8_t& component : back) component = pc::InPort(pc::kDacDataPort);
  CONTRACT_CHECK(std::memcmp(back, colour, sizeof colour) == 0);
  // The AdLib card takes writes one after the other, with no wait of the
  // caller's between them.
  pc::OutPort(pc::kOplIndexPort, 0xB0);
  pc::OutPort(pc::kOplDataPort, 0x00);
  return nullptr;
}

const char* ModeSetsClearTheScreenTheyShow() {
  pc::SetVideoModeBios(pc::kModeGraphics13h);
  CONTRACT_CHECK(pc::VideoMode() == pc::kModeGraphics13h);
  bool black = true;
  for (size_t i = 0; i < pc::kDisplayBytes; ++i) black = black && pc::DisplayMemory()[i] == 0;
  CONTRACT_CHECK(black);
  pc::WriteDisplayByte(100, 0x5A);
  // The byte must show both through the read call and in the memory itself, so the two have to be
  // views of the same screen.
  CONTRACT_CHECK(pc::ReadDisplayByte(100) == 0x5A && pc::DisplayMemory()[100] == 0x5A);
  const uint16_t words[3] = {0x0102, 0x0304, 0x0506};
  // The count is in words: 3 words are the 6 bytes compared below.
  pc::CopyWords(words, pc::DisplayMemory() + 1000, 3);
  CONTRACT_CHECK(std::memcmp(pc::DisplayMemory() + 1000, words, sizeof words) == 0);
  pc::SpendLoopSteps(10);
  pc::FrameDrawn();

  pc::SetVideoModeBios(pc::kModeText03h);
  CONTRACT_CHECK(pc::VideoMode() == pc::kModeText03h);
  bool blank = true;
  // A text cell is two bytes, the character and then its attribute, hence the step of 2.
  for (size_t i = 0; i < pc::kTextBytes; i += 2)
    blank = blank && pc::TextMemory()[i] == pc::kTextBlankChar &&
            pc::TextMemory()[i + 1] == pc::kTextBlankAttribute;
  CONTRACT_CHECK(blank);
  pc::WriteTextByte(0, 'A');
  CONTRACT_CHECK(pc::TextMemory()[0] == 'A');
  pc::SetVideoModeBios(pc::kModeText03h);
  return nullptr;
}

// The rest of the contract, called here so that every machine's build of
// the cases links the whole of it.
const char* NothingAskedForEndsNothing() {
  // Returning at all is what is tested here: with no break asked for, the program must go on.
  pc::CheckBreak();
  CONTRACT_CHECK(pc::ErrorConsoleWrite("", 0));
  // Either answer keeps the contract, so the result is discarded.
  static_cast<void>(pc::HasCoprocessor());
  return nullptr;
}

// The native tests use these names as test parameter names, so they must stay unique and consist
// of letters, digits and underscores.
constexpr Case kCases[] = {
    {"WrittenBytesAreReadBackUnderAnySpelling", WrittenBytesAreReadBackUnderAnySpelling},
    {"CreateEmptiesAFileThatIsThere", CreateEmptiesAFileThatIsThere},
    {"FailuresAreTheirDosErrorNumbers", FailuresAreTheirDosErrorNumbers},
    {"HeapBlocksAreWholeAndApart", HeapBlocksAreWholeAndApart},
    {"TheTimerHandlerRunsAtTicksUntilReplaced", TheTimerHandlerRunsAtTicksUntilReplaced},
    {"PortsShowTheRetraceAndKeepTheDac", PortsShowTheRetraceAndKeepTheDac},
    {"ModeSetsClearTheScreenTheyShow", ModeSetsClearTheScreenTheyShow},
    {"NothingAskedForEndsNothing", NothingAskedForEndsNothing},
};

}  // namespace

// The pointer refers to a static table, so it stays valid for the whole run.
Cases AllCases() {
  return {kCases, static_cast<int>(sizeof kCases / sizeof kCases[0])};
}

// Terminate must not return, or the run would fall through into the run-time error.
void EndTheRun(End how) {
  if (how == End::kTerminate) pc::Terminate(kTerminateCode);
  pc::RunError(kRunErrorNumber, kRunErrorSegment, kRunErrorOffset);
}

}  // namespace contract_test
