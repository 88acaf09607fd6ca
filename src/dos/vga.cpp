// SPDX-License-Identifier: GPL-2.0-or-later
// The VGA, the keyboard port and the AdLib card on the real PC: display and
// text memory as plain pointers, the ports with in and out.
#include <cstring>

#include "dos/services.h"
#include "dos/test_seam.h"
#include "pc/contract/display.h"
#include "pc/contract/ports.h"

namespace dos {
namespace {

constexpr uint32_t kDisplayLinear = 0xA0000;
constexpr uint32_t kTextLinear = 0xB8000;
// The OPL2 needs 3.3 µs after a register select and 23 µs after a write;
// a read of its status port takes about 0.84 µs on the ISA bus whatever the
// CPU, so these many reads wait long enough on any machine.
constexpr int kOplReadsAfterIndex = 6;
constexpr int kOplReadsAfterData = 35;

struct VgaState {
  uint8_t mode;  // 0 until the program sets one: the text mode DOS left
  uint32_t esc_at_sample;
  uint32_t samples;
  uint32_t first_sample_tick;
  uint32_t esc_tick;
};
VgaState g_vga;

}  // namespace

uint8_t CurrentVideoMode() {
  return g_vga.mode == 0 ? pc::kModeText03h : g_vga.mode;
}

void PressEscAtSample(uint32_t n) {
  g_vga.esc_at_sample = n;
}

TickFigures Ticks() {
  return {g_vga.first_sample_tick, g_vga.esc_tick, g_dos_ticks, MusicStartTick()};
}

}  // namespace dos

namespace pc {

uint8_t* DisplayMemory() {
  return dos::PointerTo<uint8_t>(dos::kDisplayLinear);
}

uint8_t* TextMemory() {
  return dos::PointerTo<uint8_t>(dos::kTextLinear);
}

void WriteDisplayByte(uint16_t offset, uint8_t value) {
  DisplayMemory()[offset] = value;
}

uint8_t ReadDisplayByte(uint16_t offset) {
  return DisplayMemory()[offset];
}

void WriteTextByte(uint16_t offset, uint8_t value) {
  TextMemory()[offset] = value;
}

void CopyWords(const void* src, void* dst, uint16_t words) {
  std::memcpy(dst, src, static_cast<size_t>(words) * 2);
  dos::CheckBreak();
}

void SpendLoopSteps(uint32_t) {}

void FrameDrawn() {
  dos::CheckBreak();
}

void SetVideoModeBios(uint8_t mode) {
  // Leaving mode 13h, the picture goes first (it is black by then): a BIOS
  // may load the text mode's palette while the old mode is still shown for
  // a frame (DOSBox does), which would flash the title in the wrong colours.
  if (dos::CurrentVideoMode() == kModeGraphics13h && mode != kModeGraphics13h)
    std::memset(DisplayMemory(), 0, kDisplayBytes);
  g_dos_registers.eax = mode;  // AH = 00h: set mode
  DosCall10();
  dos::g_vga.mode = mode;
}

uint8_t VideoMode() {
  return dos::CurrentVideoMode();
}

void OutPort(uint16_t port, uint8_t value) {
  dos::Out(port, value);
  if (port == kOplIndexPort || port == kOplDataPort) {
    const int reads = port == kOplIndexPort ? dos::kOplReadsAfterIndex : dos::kOplReadsAfterData;
    for (int i = 0; i < reads; ++i) dos::In(kOplIndexPort);
  }
}

uint8_t InPort(uint16_t port) {
  uint8_t value = dos::In(port);
  if (port == kKeyboardDataPort || port == kInputStatusPort) {
    // The main flow's sampling, never an interrupt's: a safe point.
    dos::CheckBreak();
    dos::VgaState& v = dos::g_vga;
    if (port == kKeyboardDataPort && v.esc_at_sample != 0) {
      if (++v.samples == 1) v.first_sample_tick = g_dos_ticks;
      if (v.samples == v.esc_at_sample) v.esc_tick = g_dos_ticks;
      if (v.samples >= v.esc_at_sample) value = kScanEscMake;
    }
  }
  return value;
}

}  // namespace pc
