// SPDX-License-Identifier: GPL-2.0-or-later
// CONTRACT.EXE: the machine's contract's cases on the real PC. Without an
// argument it runs every case, one line each on standard output ("ok NAME"
// or "FAIL NAME: CHECK"), and ends with 0 when all held, else 1. With "T"
// or "R" it ends the run as EndTheRun does (tests/dos/dos_contract.sh
// looks at both from outside).
#include <cstring>

#include "dos/bridge.h"
#include "dos/services.h"
#include "pc/contract/contract_cases.h"
#include "pc/contract/machine.h"

namespace {

void Say(const char* text) {
  pc::ConsoleWrite(text, std::strlen(text));
}

// The first letter of the command tail in the PSP (its length at 80h, its
// text from 81h), 0 when there is none.
char Argument() {
  const uint8_t* tail = dos::PointerTo<uint8_t>((static_cast<uint32_t>(psp_segment) << 4) + 0x80);
  for (int i = 0; i < tail[0]; ++i)
    if (tail[1 + i] != ' ') return static_cast<char>(tail[1 + i]);
  return 0;
}

}  // namespace

extern "C" [[noreturn]] void DosMain() {
  dos::TakeVectors();
  const char argument = Argument();
  if (argument == 'T') contract_test::EndTheRun(contract_test::End::kTerminate);
  if (argument == 'R') contract_test::EndTheRun(contract_test::End::kRunError);
  const contract_test::Cases cases = contract_test::AllCases();
  bool all_held = true;
  for (int i = 0; i < cases.count; ++i) {
    const char* broken = cases.first[i].run();
    Say(broken ? "FAIL " : "ok ");
    Say(cases.first[i].name);
    if (broken) {
      Say(": ");
      Say(broken);
      all_held = false;
    }
    Say("\r\n");
  }
  dos::Exit(all_held ? 0 : 1);
}
