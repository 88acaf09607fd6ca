// SPDX-License-Identifier: GPL-2.0-or-later
// The show in mode 13h (scenes 1-10 with the fades) and the closing slide.
#pragma once

namespace intro {

// Entered in text mode with the scratch files in place; leaves text mode 03h.
void RunShow();
// Scene 11: the end screen slides in, each frame after a retrace.
void RunEndScreenSlide();

}  // namespace intro
