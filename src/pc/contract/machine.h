// SPDX-License-Identifier: GPL-2.0-or-later
// The machine's contract: standard output and error, the heap, the
// coprocessor, and the run's end (termination, the run-time error, the
// break).
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {

// Standard output; true when every byte was written. A safe point on the
// real PC.
bool ConsoleWrite(const char* bytes, size_t count);
// Standard error, for the program's hints beside a run-time error; true when
// every byte was written.
bool ErrorConsoleWrite(const char* bytes, size_t count);

// The heap. A block of at least `bytes` bytes, aligned for any object of
// the program's, or nullptr when it cannot be had (the caller handles that:
// it is no fault of the machine's). HeapFree takes a block HeapAllocate gave
// and not yet freed, or nullptr (nothing is done).
void* HeapAllocate(size_t bytes);
void HeapFree(void* block);

// Whether the PC computes with doubles in hardware: the emulated PC always
// does; the real PC where its start-up found a 387 (or a 486DX or better).
bool HasCoprocessor();

// Ends the program with the exit code (0-255), after the machine's own way
// out: the timer handler off; on the emulated PC the host's exit hooks, on
// the real PC the vectors given back and the card silenced.
[[noreturn]] void Terminate(int exit_code);

// The run-time error: "Runtime error NNN at SSSS:OOOO." CR LF on standard
// output, then the end with exit code NNN.
[[noreturn]] void RunError(uint16_t error, uint16_t segment, uint16_t offset);

// A break (Ctrl+C, Ctrl+Break; a signal or the window's on the emulated PC)
// asked for since the start ends the program here with exit code 255 and no
// message. Never from the timer handler.
void CheckBreak();

}  // namespace pc
