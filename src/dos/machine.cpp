// SPDX-License-Identifier: GPL-2.0-or-later
// Standard output, the heap from DOS's memory, the vectors, the break and
// every way out, on the real PC.
#include "pc/contract/machine.h"

#include "dos/devices.h"
#include "dos/services.h"
#include "pc/contract/display.h"
#include "pc/contract/ports.h"

extern "C" {
uint32_t g_dos_old_timer;
uint32_t g_dos_old_keyboard;
volatile uint8_t g_dos_break_requested;
volatile uint8_t g_dos_critical_error = dos::kNoCriticalError;
dos::Registers g_dos_registers;
}

namespace dos {
namespace {

constexpr uint8_t kBreakExitCode = 255;
// A processor exception, which only a fault of the program raises: the
// run-time error of a general protection fault.
constexpr uint16_t kProcessorFaultError = 216;
constexpr uint8_t kTimerVector = 0x08;
constexpr uint8_t kKeyboardVector = 0x09;
constexpr uint8_t kBiosBreakVector = 0x1B;
constexpr uint8_t kDosBreakVector = 0x23;
constexpr uint8_t kCriticalErrorVector = 0x24;
constexpr uint32_t kBiosKeyboardQueueHead = 0x41A;  // its tail follows
constexpr uint16_t kStandardOutput = 1;
constexpr uint16_t kStandardError = 2;

struct MachineState {
  bool vectors_taken;
  uint32_t old_bios_break;
};
MachineState g_machine;

uint32_t GetVector(uint8_t number) {
  Int21(static_cast<uint16_t>(0x3500 | number));
  return (static_cast<uint32_t>(g_dos_registers.es) << 16) | (g_dos_registers.ebx & 0xFFFF);
}

void SetVector(uint8_t number, uint32_t segment_offset) {
  g_dos_registers.ds = static_cast<uint16_t>(segment_offset >> 16);
  g_dos_registers.edx = segment_offset & 0xFFFF;
  Int21(static_cast<uint16_t>(0x2500 | number));
}

uint32_t OurVector(void (*thunk)()) {
  return (static_cast<uint32_t>(g_dos_base >> 4) << 16) |
         static_cast<uint16_t>(reinterpret_cast<uintptr_t>(thunk));
}

// Under VCPI the real-mode vectors lead to thunks of their own.
uint32_t OurIrqVector(void (*thunk)(), void (*vcpi_thunk)()) {
  return OurVector(g_dos_mode == kModeVcpi ? vcpi_thunk : thunk);
}

bool WriteHandle(uint16_t handle, const char* bytes, size_t count) {
  while (count > 0) {
    const uint16_t piece = static_cast<uint16_t>(count < 0x8000 ? count : 0x8000);
    g_dos_registers.ebx = handle;
    g_dos_registers.ecx = piece;
    g_dos_registers.ds = SegmentOf(bytes);
    g_dos_registers.edx = OffsetOf(bytes);
    if (!Int21(0x4000) || (g_dos_registers.eax & 0xFFFF) != piece) return false;
    bytes += piece;
    count -= piece;
  }
  return true;
}

}  // namespace

bool Int21(uint16_t ax) {
  g_dos_critical_error = kNoCriticalError;
  g_dos_registers.eax = ax;
  DosCall21();
  return (g_dos_registers.flags & kCarryFlag) == 0;
}

void TakeVectors() {
  // INT 1Bh, 23h and 24h are real-mode interrupts in every mode: the BIOS
  // and DOS raise them in real (or V86) mode.
  if (g_dos_mode != kModeDpmi) {
    g_dos_old_timer = GetVector(kTimerVector);
    g_dos_old_keyboard = GetVector(kKeyboardVector);
  }
  g_machine.old_bios_break = GetVector(kBiosBreakVector);
  g_machine.vectors_taken = true;
  SetVector(kCriticalErrorVector, OurVector(DosCriticalErrorThunk));
  SetVector(kDosBreakVector, OurVector(DosBreakThunk));
  SetVector(kBiosBreakVector, OurVector(DosBreakThunk));
  if (g_dos_mode == kModeDpmi) {
    DpmiTakeIrqs();
  } else {
    SetVector(kKeyboardVector, OurIrqVector(DosKeyboardThunk, VcpiKeyboardThunk));
    SetVector(kTimerVector, OurIrqVector(DosTimerThunk, VcpiTimerThunk));
  }
}

[[noreturn]] void Exit(uint8_t code) {
  // A vector left pointing into memory DOS takes back brings the machine
  // down; DOS itself restores only 22h-24h.
  if (g_machine.vectors_taken) {
    StopTimerHandler();
    if (g_dos_mode == kModeDpmi) {
      DpmiGiveBackIrqs();
    } else {
      SetVector(kTimerVector, g_dos_old_timer);
      SetVector(kKeyboardVector, g_dos_old_keyboard);
    }
    SetVector(kBiosBreakVector, g_machine.old_bios_break);
    g_machine.vectors_taken = false;
  }
  SilenceCard();
  for (;;) Int21(static_cast<uint16_t>(0x4C00 | code));
}

void CheckBreak() {
  if (!g_dos_break_requested) return;
  // The show is given up: the user gets a text screen to type in again.
  if (CurrentVideoMode() != pc::kModeText03h) pc::SetVideoModeBios(pc::kModeText03h);
  // The BIOS queued the Ctrl+C as a key too: left there, DOS finds it
  // on its way out or the shell does and takes it for a break of its own
  // ("Terminate batch job?").
  volatile uint16_t* const keyboard_queue = PointerTo<uint16_t>(kBiosKeyboardQueueHead);
  keyboard_queue[0] = keyboard_queue[1];  // head = tail: empty
  Exit(kBreakExitCode);
}

}  // namespace dos

extern "C" void DosOnProcessorFault() {
  pc::RunError(dos::kProcessorFaultError, 0, 0);
}

namespace pc {

bool ConsoleWrite(const char* bytes, size_t count) {
  const bool whole = dos::WriteHandle(dos::kStandardOutput, bytes, count);
  dos::CheckBreak();
  return whole;
}

bool ErrorConsoleWrite(const char* bytes, size_t count) {
  return dos::WriteHandle(dos::kStandardError, bytes, count);
}

bool HasCoprocessor() {
  return g_dos_has_coprocessor != 0;
}

void* HeapAllocate(size_t bytes) {
  const uint32_t paragraphs = (static_cast<uint32_t>(bytes) + 15) / 16;
  if (paragraphs > 0xFFFF) return nullptr;
  g_dos_registers.ebx = paragraphs;
  if (!dos::Int21(0x4800)) return nullptr;
  return dos::PointerTo<void>((g_dos_registers.eax & 0xFFFF) << 4);
}

void HeapFree(void* block) {
  if (!block) return;
  g_dos_registers.es = dos::SegmentOf(block);
  dos::Int21(0x4900);
}

[[noreturn]] void Terminate(int exit_code) {
  dos::Exit(static_cast<uint8_t>(exit_code));
}

[[noreturn]] void RunError(uint16_t error, uint16_t segment, uint16_t offset) {
  static const char kHex[] = "0123456789ABCDEF";
  char line[] = "Runtime error NNN at SSSS:OOOO.\r\n";
  line[14] = static_cast<char>('0' + error / 100 % 10);
  line[15] = static_cast<char>('0' + error / 10 % 10);
  line[16] = static_cast<char>('0' + error % 10);
  for (int i = 0; i < 4; ++i) {
    line[21 + i] = kHex[(segment >> (12 - 4 * i)) & 0xF];
    line[26 + i] = kHex[(offset >> (12 - 4 * i)) & 0xF];
  }
  dos::WriteHandle(dos::kStandardOutput, line, sizeof line - 1);
  dos::Exit(static_cast<uint8_t>(error));
}

void CheckBreak() {
  dos::CheckBreak();
}

}  // namespace pc
