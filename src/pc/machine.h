// SPDX-License-Identifier: GPL-2.0-or-later
// The rest of the emulated PC that the program reaches: standard output, the
// heap, the timer interrupt, program termination.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {

// Standard output; true when every byte was written.
bool ConsoleWrite(const char* bytes, size_t count);
// Standard error, for the program's hints beside a run-time error; true when
// every byte was written.
bool ErrorConsoleWrite(const char* bytes, size_t count);
// Whether a write to standard output has failed since the program started.
bool ConsoleWriteFailed();

// The heap. nullptr when the block cannot be had.
void* HeapAllocate(size_t bytes);
void HeapFree(void* block);

// Ends the program with the exit code, after the host's exit hooks (recorder,
// audio; pc/host_hooks.h) have run in reverse order of registration.
[[noreturn]] void Terminate(int exit_code);

// The run-time error: "Runtime error NNN at SSSS:OOOO." CR LF on standard
// output, exit code NNN.
[[noreturn]] void RunError(uint16_t error, uint16_t segment, uint16_t offset);
// The run-time error the program is ending with, for the exit hooks; 0: none.
uint16_t RunErrorRaised();

// A break request (SIGINT, SIGTERM, SIGHUP, Ctrl+C in the window) ends the
// program with exit code 255 and no message at the next safe point. Safe
// from a signal handler and from any thread. A signal that was ignored when
// the program started stays ignored; one that was blocked is taken too.
void RequestBreak();
void InstallBreakHandlers();
void CheckBreak();

// Whether the PC computes with doubles in hardware: the host always does; a
// real PC where its start-up found a 387 (or a 486DX or better).
bool HasCoprocessor();

// Every device at power-on: clock at 0 with no timer handler, VGA in text
// mode with the default palette, keyboard, AdLib card, DOS handles closed,
// and every test seam disarmed (program start; tests). The one reset of the
// machine's state; what the host attached (pc/host_hooks.h) stays.
void ResetMachine();

}  // namespace pc
