// SPDX-License-Identifier: GPL-2.0-or-later
// A browser's keys by their physical place: the `code` of a KeyboardEvent
// ("KeyA", "Escape", "ArrowUp") as the USB HID usage the host's key map and
// key policy take, so the page sends the window's scan codes.
#pragma once

namespace host {

// The HID usage of a DOM key code; 0 for a code the PC keyboard has no key for.
int HidUsageForDomCode(const char* code);

}  // namespace host
