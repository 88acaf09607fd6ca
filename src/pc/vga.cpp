// SPDX-License-Identifier: GPL-2.0-or-later
// The emulated VGA card: memory, DAC, input status, mode set, and the frames
// it hands to the host.
#include "pc/vga.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "pc/cost_model.h"
#include "pc/default_palettes.h"
#include "pc/devices.h"
#include "pc/host_hooks.h"
#include "pc/machine.h"
#include "pc/port_bus.h"

namespace pc {
namespace {

struct VgaState {
  uint8_t display[kDisplayBytes] = {};
  uint8_t text[kTextBytes] = {};
  DacPalette dac = {};
  uint8_t mode = kModeText03h;
  uint8_t dac_write_index = 0;
  uint8_t dac_read_index = 0;
  uint8_t dac_write_component = 0;
  uint8_t dac_read_component = 0;
  // Frame pace: the end of the retrace in which the status bit was last seen set.
  EmuTime retrace_seen = -1;
};
VgaState g_vga;

static_assert(sizeof(g_vga.display) == kDisplayBytes);
static_assert(sizeof(g_vga.text) == kTextBytes);

void ClearText() {
  for (size_t i = 0; i < kTextBytes; i += 2) {
    g_vga.text[i] = kTextBlankChar;
    g_vga.text[i + 1] = kTextBlankAttribute;
  }
}

void EmitFrame() {
  HandFrameToHost(FrameView{Now(), g_vga.mode, g_vga.display, g_vga.text, g_vga.dac.data()});
}

void EmitFrameInFramePace() {
  if (CurrentPace() == Pace::kFrame) EmitFrame();
}

// Compared as addresses: ordering pointers into different objects is not
// defined, but a caller's buffer may be any object.
bool InDisplayMemory(const void* p) {
  const auto address = reinterpret_cast<uintptr_t>(p);
  const auto start = reinterpret_cast<uintptr_t>(g_vga.display);
  return address >= start && address - start < kDisplayBytes;
}

// Word by word from the lowest address up, as rep movsw moves them: an
// overlapping copy to a higher address repeats what it has just written.
void MoveWordsUp(const uint8_t* from, uint8_t* to, size_t words) {
  // Below the source, or clear of it, that is a plain copy.
  const auto from_at = reinterpret_cast<uintptr_t>(from);
  const auto to_at = reinterpret_cast<uintptr_t>(to);
  if (to_at <= from_at || to_at >= from_at + 2 * words) {
    std::memmove(to, from, 2 * words);
    return;
  }
  for (size_t i = 0; i < words; ++i) {
    const uint8_t low = from[2 * i];
    const uint8_t high = from[2 * i + 1];
    to[2 * i] = low;
    to[2 * i + 1] = high;
  }
}

// Frame pace: the display period takes no time. A read outside the retrace
// jumps to the next retrace start; the second read inside a retrace jumps to
// its end. A busy-wait on the status bit therefore returns where it would on
// the real card, at the same retrace, only sooner in host time.
uint8_t InputStatusInFramePace() {
  EmuTime now = Now();
  if (!InRetrace(now)) {
    AdvanceTo(NextRetraceStart(now));
    g_vga.retrace_seen = NextRetraceEnd(Now());
    return kRetraceBit;
  }
  EmuTime this_retrace = NextRetraceEnd(now);
  if (g_vga.retrace_seen != this_retrace) {
    g_vga.retrace_seen = this_retrace;
    return kRetraceBit;
  }
  AdvanceTo(NextRetraceEnd(now));
  return 0;
}

}  // namespace

void OnRetraceStart(EmuTime) {
  CheckBreak();
  if (CurrentPace() != Pace::kFrame) EmitFrame();
}

uint8_t* DisplayMemory() {
  return g_vga.display;
}
uint8_t* TextMemory() {
  return g_vga.text;
}
const uint8_t* DacContents() {
  return g_vga.dac.data();
}
uint8_t VideoMode() {
  return g_vga.mode;
}

void WriteDisplayByte(uint16_t offset, uint8_t value) {
  Spend(kCostDisplayWriteByte_ps);
  if (offset < kDisplayBytes) g_vga.display[offset] = value;
}

uint8_t ReadDisplayByte(uint16_t offset) {
  Spend(kCostDisplayReadByte_ps);
  return offset < kDisplayBytes ? g_vga.display[offset] : 0xFF;
}

void WriteTextByte(uint16_t offset, uint8_t value) {
  Spend(kCostDisplayWriteByte_ps);
  if (offset < kTextBytes) g_vga.text[offset] = value;
}

void CopyWords(const void* src, void* dst, uint16_t words) {
  const bool from_display = InDisplayMemory(src);
  const bool to_display = InDisplayMemory(dst);
  const EmuTime cost_per_word = kCostWordCopy_ps +
                                (from_display ? 2 * kCostDisplayReadByte_ps : 0) +
                                (to_display ? 2 * kCostDisplayWriteByte_ps : 0);
  auto* from = static_cast<const uint8_t*>(src);
  auto* to = static_cast<uint8_t*>(dst);
  // Copy in runs that end where the next event falls due, so that a retrace
  // sees the screen as far as the copy has come.
  size_t done = 0;
  while (done < words) {
    EmuTime until_event = NextEventTime() - Now();
    size_t run = until_event <= 0 ? 1 : static_cast<size_t>(until_event / cost_per_word) + 1;
    run = std::min(run, words - done);
    MoveWordsUp(from + done * 2, to + done * 2, run);
    done += run;
    Spend(static_cast<EmuTime>(run) * cost_per_word);
  }
  if (to_display) EmitFrameInFramePace();
}

void SpendLoopSteps(uint32_t steps) {
  Spend(static_cast<EmuTime>(steps) * kCostLoopStep_ps);
}

void SetVideoModeBios(uint8_t mode) {
  g_vga.mode = mode;
  if (mode == kModeGraphics13h) {
    std::memset(g_vga.display, 0, kDisplayBytes);
    g_vga.dac = DefaultPalette13h();
  } else {
    ClearText();
    g_vga.dac = DefaultPalette03h();
  }
  g_vga.dac_write_index = g_vga.dac_read_index = 0;
  g_vga.dac_write_component = g_vga.dac_read_component = 0;
  EmitFrameInFramePace();
}

void VgaOutPort(uint16_t port, uint8_t value) {
  switch (port) {
    case kDacWriteIndexPort:
      g_vga.dac_write_index = value;
      g_vga.dac_write_component = 0;
      break;
    case kDacReadIndexPort:
      g_vga.dac_read_index = value;
      g_vga.dac_read_component = 0;
      break;
    case kDacDataPort:
      g_vga.dac[g_vga.dac_write_index * 3 + g_vga.dac_write_component] = value & kDacMaxComponent;
      if (++g_vga.dac_write_component == 3) {
        g_vga.dac_write_component = 0;
        // After the blue of entry 255 the whole table has been uploaded.
        if (++g_vga.dac_write_index == 0) EmitFrameInFramePace();
      }
      break;
    default:
      break;
  }
}

uint8_t VgaInPort(uint16_t port) {
  switch (port) {
    case kInputStatusPort:
      if (CurrentPace() == Pace::kFrame) return InputStatusInFramePace();
      return InRetrace(Now()) ? kRetraceBit : 0;
    case kDacDataPort: {
      uint8_t v = g_vga.dac[g_vga.dac_read_index * 3 + g_vga.dac_read_component];
      if (++g_vga.dac_read_component == 3) {
        g_vga.dac_read_component = 0;
        ++g_vga.dac_read_index;
      }
      return v;
    }
    default:
      return 0xFF;
  }
}

void FrameDrawn() {
  EmitFrameInFramePace();
}

void ResetVga() {
  g_vga = VgaState{};
  g_vga.mode = kModeText03h;
  ClearText();
  g_vga.dac = DefaultPalette03h();
}

}  // namespace pc
