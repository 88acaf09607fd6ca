// SPDX-License-Identifier: GPL-2.0-or-later
// The intro sequence's module-wide state, shared by its files.
#pragma once

#include <cstdint>

#include "intro/error_sites.h"
#include "video/screen_types.h"

namespace intro {

struct TitlePosition {
  int16_t x;
  int16_t y;
};

struct IntroState {
  video::FrameBuffer* work_screen;
  video::FrameBuffer* back_screen;
  video::TitleColumnImage title_image;
  video::StripColumnImage strip_image;
  video::Palette palette;
  TitlePosition saved_title_pos;
  IntroStep step;  // where a run-time error happens, for its location
  uint8_t scene;
  // From the check that the scratch names are free to the program's own
  // erasing: every entry under a scratch name is the program's.
  bool holds_scratch_files;
};

IntroState& Intro();
// Starts the module afresh, as at program start, freeing the screens of an
// earlier run (tests, benchmarks).
void ResetIntro();

// Ends the program with the run-time error at the current step.
[[noreturn]] void IntroFail(uint16_t error, const char* file_name, FileOperation operation);

}  // namespace intro
