// VITREOUS.EXE's entry after the start-up: the vectors taken, the program
// run, the way out. The test build (VITTEST.EXE) also reads one argument,
// the number of lens frames after which Esc is pressed from inside.
#include "dos/bridge.h"
#include "dos/services.h"
#include "dos/test_seam.h"
#include "intro/intro.h"

namespace dos {
void TakeVectors();
}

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
#endif

}  // namespace

extern "C" [[noreturn]] void DosMain() {
#ifdef VITREOUS_TEST_SEAM
  dos::PressEscAtSample(LensFramesFromCommandLine());
#endif
  dos::TakeVectors();
  IntroMain();
  dos::Exit(0);
}
