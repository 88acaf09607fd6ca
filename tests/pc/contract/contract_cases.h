// SPDX-License-Identifier: GPL-2.0-or-later
// The machine's contract (pc/contract/*.h) as cases that every machine
// runs: the emulated PC and the page's disk natively (contract_test.cpp),
// the real PC in DOSBox (CONTRACT.EXE, tests/dos/dos_contract.sh). They
// call nothing but the contract, so they build wherever the program does.
#pragma once

#include <cstdint>

namespace contract_test {

// One case: nullptr when the machine kept the contract, else the check it
// failed. A case leaves no file behind when it passes.
struct Case {
  const char* name;
  const char* (*run)();
};
struct Cases {
  const Case* first;
  int count;
};
Cases AllCases();

// The run's end, which the harness watches from outside: Terminate with
// kTerminateCode and nothing written, or the run-time error with the
// number, segment and offset below, which writes kRunErrorLine.
enum class End { kTerminate, kRunError };
inline constexpr int kTerminateCode = 7;
inline constexpr uint16_t kRunErrorNumber = 203;
inline constexpr uint16_t kRunErrorSegment = 0x1234;
inline constexpr uint16_t kRunErrorOffset = 0xABCD;
inline constexpr char kRunErrorLine[] = "Runtime error 203 at 1234:ABCD.\r\n";
[[noreturn]] void EndTheRun(End how);

}  // namespace contract_test
