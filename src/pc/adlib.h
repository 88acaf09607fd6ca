// SPDX-License-Identifier: GPL-2.0-or-later
// The AdLib card's two ports: 388h selects an OPL2 register, 389h writes it.
// The card itself makes no sound here; every register write, stamped with the
// emulated time, goes to the OPL listeners the host attaches (pc/host_hooks.h):
// a synthesizer, logs. The program reaches the card through pc/port_bus.h.
#pragma once

#include "pc/emulated_side.h"

namespace pc {

// No timers run on our card: its status port reads idle.
inline constexpr unsigned char kAdlibStatusIdle = 0x06;

}  // namespace pc
