// SPDX-License-Identifier: GPL-2.0-or-later
// The page's screen: a canvas showing the newest emulated frame at each of
// the browser's animation frames, the page's keys as PC scan codes, the
// start on the first click or key (browsers allow sound only after one), and
// the end screen kept until a key or a click asks to play again.
#pragma once

#include <cstdint>
#include <cstdio>

namespace host {

// Starts drawing and listening; the canvas is black until the first frame.
void WebScreenOpen();
// Yields to the browser until the first click or key (at once when `now`)
// and until the page's sound output has loaded.
void WebScreenWaitForStart(bool now);

// Whether the program reads the keyboard now (the lens scene): a tap in the
// picture is then Esc, so that a screen without keys can end the scene.
void WebScreenSetLensScene(bool reading_keys);

// The LiveScreen's calls.
bool WebScreenTakeScanByte(uint8_t* byte);
void WebScreenShowEnded();
bool WebScreenDismissed();
// Stops listening and drawing; the canvas keeps the last picture.
void WebScreenClose();
void WebScreenWriteFigures(std::FILE* file, double started_s);

}  // namespace host
