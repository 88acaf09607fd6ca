// SPDX-License-Identifier: GPL-2.0-or-later
// VECTORS.EXE, a tool of the tests: the interrupt vectors VITREOUS.EXE
// takes (08h timer, 09h keyboard, 1Bh Ctrl+Break, 23h Ctrl+C, 24h critical
// error) as "NN SSSS:OOOO" lines on standard output, and the largest free
// block of DOS's memory in paragraphs as "48 PPPP", to compare before and
// after a run of it.
#include "dos/bridge.h"
#include "dos/services.h"
#include "pc/contract/machine.h"

extern "C" [[noreturn]] void DosMain() {
  static const char kHex[] = "0123456789ABCDEF";
  const uint8_t vectors[] = {0x08, 0x09, 0x1B, 0x23, 0x24};
  for (uint8_t number : vectors) {
    dos::Int21(static_cast<uint16_t>(0x3500 | number));
    const uint16_t segment = g_dos_registers.es;
    const uint16_t offset = static_cast<uint16_t>(g_dos_registers.ebx);
    char line[] = "NN SSSS:OOOO\r\n";
    line[0] = kHex[number >> 4];
    line[1] = kHex[number & 0xF];
    for (int i = 0; i < 4; ++i) {
      line[3 + i] = kHex[(segment >> (12 - 4 * i)) & 0xF];
      line[8 + i] = kHex[(offset >> (12 - 4 * i)) & 0xF];
    }
    pc::ConsoleWrite(line, sizeof line - 1);
  }
  g_dos_registers.ebx = 0xFFFF;  // more than there can be: DOS says what is
  dos::Int21(0x4800);
  const uint16_t largest = static_cast<uint16_t>(g_dos_registers.ebx);
  char line[] = "48 PPPP\r\n";
  for (int i = 0; i < 4; ++i) line[3 + i] = kHex[(largest >> (12 - 4 * i)) & 0xF];
  pc::ConsoleWrite(line, sizeof line - 1);
  dos::Exit(0);
}
