// SPDX-License-Identifier: GPL-2.0-or-later
// The VGA on the real PC: display and text memory as plain pointers, the
// mode by the video BIOS (its ports are on the port bus: port_bus.cpp).
#include <cstring>

#include "dos/devices.h"
#include "dos/services.h"
#include "pc/contract/display.h"

namespace dos {
namespace {

constexpr uint32_t kDisplayLinear = 0xA0000;
constexpr uint32_t kTextLinear = 0xB8000;

struct VgaState {
  uint8_t mode;  // 0 until the program sets one: the text mode DOS left
};
VgaState g_vga;

}  // namespace

uint8_t CurrentVideoMode() {
  return g_vga.mode == 0 ? pc::kModeText03h : g_vga.mode;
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

}  // namespace pc
