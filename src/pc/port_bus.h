// SPDX-License-Identifier: GPL-2.0-or-later
// The emulated PC's port bus: the ports of the machine's contract
// (pc/contract/ports.h), each routed to its device (the keyboard
// controller, the AdLib card, the VGA). Every access costs what one access
// on the period PC's ISA bus cost. A port no device answers ignores writes
// and reads FFh.
#pragma once

#include "pc/contract/ports.h"
#include "pc/emulated_side.h"
