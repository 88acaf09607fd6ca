// SPDX-License-Identifier: GPL-2.0-or-later
// The AdLib card on the real PC: the OPL2's time after each write, and the
// card silenced on the way out.
#include "dos/devices.h"
#include "dos/services.h"
#include "pc/contract/ports.h"

namespace dos {
namespace {

// The OPL2 needs 3.3 µs after a register select and 23 µs after a write;
// a read of its status port takes about 0.84 µs on the ISA bus whatever the
// CPU, so these many reads wait long enough on any machine.
constexpr int kOplReadsAfterIndex = 6;
constexpr int kOplReadsAfterData = 35;
constexpr int kOplChannels = 9;
constexpr uint8_t kOplQuietest = 0x3F;

}  // namespace

void AdlibSettle(uint16_t port) {
  const int reads = port == pc::kOplIndexPort ? kOplReadsAfterIndex : kOplReadsAfterData;
  for (int i = 0; i < reads; ++i) In(pc::kOplIndexPort);
}

void SilenceCard() {
  for (int ch = 0; ch < kOplChannels; ++ch) {
    const uint8_t slot = static_cast<uint8_t>(ch % 3 + ch / 3 * 8);
    pc::OutPort(pc::kOplIndexPort, static_cast<uint8_t>(0x40 + slot));
    pc::OutPort(pc::kOplDataPort, kOplQuietest);
    pc::OutPort(pc::kOplIndexPort, static_cast<uint8_t>(0x43 + slot));
    pc::OutPort(pc::kOplDataPort, kOplQuietest);
    pc::OutPort(pc::kOplIndexPort, static_cast<uint8_t>(0xB0 + ch));
    pc::OutPort(pc::kOplDataPort, 0);
  }
}

}  // namespace dos
