// SPDX-License-Identifier: GPL-2.0-or-later
// The VGA operations on the machine's ports.
#include "video/vga_hardware.h"

namespace video {

void SetVideoMode(uint8_t mode) {
  pc::SetVideoModeBios(mode);
}
void SelectDacWrite(uint8_t index) {
  pc::OutPort(pc::kDacWriteIndexPort, index);
}
void WriteDac(uint8_t value) {
  pc::OutPort(pc::kDacDataPort, value);
}
void SelectDacRead(uint8_t index) {
  pc::OutPort(pc::kDacReadIndexPort, index);
}
uint8_t ReadDac() {
  return pc::InPort(pc::kDacDataPort);
}
uint8_t ReadInputStatus() {
  return pc::InPort(pc::kInputStatusPort);
}

}  // namespace video
