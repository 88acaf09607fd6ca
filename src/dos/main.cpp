// SPDX-License-Identifier: GPL-2.0-or-later
// VITREOUS.EXE's entry after the start-up: the vectors taken, the program
// run, the way out. The test build (VITTEST.EXE) also reads one argument,
// the number of lens frames after which Esc is pressed from inside, and
// leaves what the tests look at: the text memory as the program left it
// (before DOS's prompt lands on it) in TEXTMEM.BIN, the lens table it built
// in LENSTAB.BIN, and its timer-tick figures in TICKS.TXT.
#include "dos/bridge.h"
#include "dos/services.h"
#include "dos/test_seam.h"
#include "intro/intro.h"
#include "lens/lens_table.h"
#include "pc/contract/display.h"
#include "pc/contract/files.h"

namespace {

#ifdef VITREOUS_TEST_SEAM
// The command tail in the PSP: its length at 80h, its text from 81h.
uint32_t LensFramesFromCommandLine() {
  const uint8_t* tail = dos::PointerTo<uint8_t>((static_cast<uint32_t>(psp_segment) << 4) + 0x80);
  uint32_t frames = 0;
  for (int i = 0; i < tail[0]; ++i) {
    const uint8_t c = tail[1 + i];
    if (c >= '0' && c <= '9') frames = frames * 10 + (c - '0');
  }
  return frames;
}

void WriteTestFile(const char* name, const void* bytes, uint16_t count) {
  pc::DosHandle handle;
  uint16_t written = 0;
  if (pc::DosCreate(name, &handle) != pc::kDosOk) return;
  pc::DosWrite(handle, bytes, count, &written);
  pc::DosClose(handle);
}

char* AppendNumber(char* at, uint32_t n) {
  char digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (count > 0) *at++ = digits[--count];
  return at;
}

// "first-lens-frame last-lens-frame end music": timer ticks from the start.
void WriteTickFigures() {
  const dos::TickFigures figures = dos::Ticks();
  char line[64];
  char* at = line;
  const uint32_t numbers[] = {figures.first_lens_frame, figures.last_lens_frame, figures.now,
                              figures.music};
  for (uint32_t n : numbers) {
    at = AppendNumber(at, n);
    *at++ = ' ';
  }
  at[-1] = '\r';
  *at++ = '\n';
  WriteTestFile("TICKS.TXT", line, static_cast<uint16_t>(at - line));
}
#endif

}  // namespace

extern "C" [[noreturn]] void DosMain() {
#ifdef VITREOUS_TEST_SEAM
  dos::PressEscAtSample(LensFramesFromCommandLine());
#endif
  dos::TakeVectors();
  intro::IntroMain();
#ifdef VITREOUS_TEST_SEAM
  WriteTestFile("TEXTMEM.BIN", pc::TextMemory(), pc::kTextBytes);
  WriteTestFile("LENSTAB.BIN", lens::GetLensTable().data(), sizeof(lens::LensTable));
  WriteTickFigures();
#endif
  dos::Exit(0);
}
