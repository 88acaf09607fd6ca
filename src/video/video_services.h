// SPDX-License-Identifier: GPL-2.0-or-later
// Pacing to the display's frames, and whole-screen copies.
#pragma once

#include <cstdint>

namespace video {

// Returns on the falling edge of the vertical retrace: during a retrace, when
// it ends; otherwise after the rest of the frame and the whole next retrace.
void WaitRetrace();

// Copies count ÷ 2 16-bit words from source to destination, lowest address
// first; with an odd count the last byte is not copied.
void CopyScreen(const void* source, void* destination, uint16_t count);

}  // namespace video
