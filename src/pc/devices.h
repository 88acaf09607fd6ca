// SPDX-License-Identifier: GPL-2.0-or-later
// What the emulated PC's parts say to one another. Neither the program nor
// the host includes this: they see the devices through their own headers.
#pragma once

#include <cstdint>

#include "pc/clock.h"
#include "pc/emulated_side.h"
#include "pc/host_hooks.h"

namespace pc {

// Power-on state of each device; ResetMachine alone calls them.
void ResetClock();
void ResetVga();
void ResetKeyboard();
void ResetAdlib();
void ResetDos();
void ResetHeap();

// The clock to the VGA: a vertical retrace begins (the VGA hands over its
// frame here in machine and live pace; a break request is honoured here).
void OnRetraceStart(EmuTime t);

// The port bus to the devices.
void VgaOutPort(uint16_t port, uint8_t value);
uint8_t VgaInPort(uint16_t port);
uint8_t KeyboardReadDataPort();  // each call counts as one sample
void AdlibWriteIndex(uint8_t reg);
void AdlibWriteData(uint8_t value);
uint8_t AdlibReadStatus();

// The devices to the host's hooks.
void HandFrameToHost(const FrameView& frame);
void HoldForHost(EmuTime emulated_now);  // the pacer, then the retrace step
void TellOplListeners(EmuTime time, uint8_t reg, uint8_t value);
void RunExitHooks();

}  // namespace pc
