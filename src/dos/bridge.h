// SPDX-License-Identifier: GPL-2.0-or-later
// What start.S offers the C++ side of the real PC: the register block of a
// DOS or video BIOS call, the interrupt thunks, the segment base and the
// values the interrupts leave for the main flow.
#pragma once

#include <cstdint>

namespace dos {

struct Registers {
  uint32_t eax, ebx, ecx, edx, esi, edi;
  uint16_t ds, es;
  uint16_t flags;
  uint16_t unused;
};
static_assert(sizeof(Registers) == 32);  // start.S knows the offsets
inline constexpr uint16_t kCarryFlag = 0x0001;
inline constexpr uint8_t kNoCriticalError = 0xFF;

// How the program holds its 4 GB segments (g_dos_mode).
inline constexpr uint8_t kModeUnreal = 0;  // plain DOS, real mode
inline constexpr uint8_t kModeDpmi = 1;    // a DPMI host's client
inline constexpr uint8_t kModeVcpi = 2;    // its own protected mode under VCPI

}  // namespace dos

extern "C" {
// Read and written by DosCall21 and DosCall10.
extern dos::Registers g_dos_registers;
void DosCall21();
void DosCall10();
void EnterUnreal();

// The linear address of offset 0: the load segment times 16.
extern uint32_t g_dos_base;
extern uint16_t psp_segment;
extern uint8_t g_dos_mode;
// What DS, ES and SS hold: the load segment in real mode, else the
// selector of the 4 GB data segment.
extern uint16_t g_dos_data_selector;
// 1 where the start-up found a 387 or better, 0 without one (or with a 287,
// which has no sine).
extern uint8_t g_dos_has_coprocessor;

// The handlers the thunks go on to, as segment:offset (selector:offset
// for a DPMI client's).
extern uint32_t g_dos_old_timer;
extern uint32_t g_dos_old_keyboard;
// Set by the break thunk and by DosOnKeyboard.
extern volatile uint8_t g_dos_break_requested;
// Timer ticks since the start (18.2 a second), counted by DosOnTimerTick.
extern volatile uint32_t g_dos_ticks;
// The code of the critical error (INT 24h, 0-12) during the last DOS call,
// kNoCriticalError when there was none.
extern volatile uint8_t g_dos_critical_error;

// The timer's and the keyboard's real-mode vectors: in unreal mode
// these, under VCPI the Vcpi ones, which run the handlers in protected
// mode.
void DosTimerThunk();
void DosKeyboardThunk();
void VcpiTimerThunk();
void VcpiKeyboardThunk();
// A DPMI client's: the host's protected-mode vectors 08h and 09h onto the
// handlers, and back to what they were.
void DpmiTakeIrqs();
void DpmiGiveBackIrqs();
void DosBreakThunk();
void DosCriticalErrorThunk();
// A processor exception in protected mode: run-time error 216.
[[noreturn]] void DosOnProcessorFault();
// Called by the thunks, with interrupts off.
void DosOnTimerTick();
void DosOnKeyboard();
// The program's entry after the start-up; never returns.
[[noreturn]] void DosMain();
}
