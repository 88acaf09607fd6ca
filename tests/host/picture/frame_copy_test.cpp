// SPDX-License-Identifier: GPL-2.0-or-later
// A frame copied and compared: only the memory its mode shows, with the DAC,
// makes its picture.
#include "host/picture/frame_copy.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace host {
namespace {

// The emulated VGA's memory that frames are viewed onto.
struct Memory {
  uint8_t display[pc::kDisplayBytes] = {};
  uint8_t text[pc::kTextBytes] = {};
  uint8_t dac[pc::kDacBytes] = {};
};

// The memory stays the caller's and has to outlive the view.
pc::FrameView View(const Memory& m, uint8_t mode, pc::EmuTime time) {
  return pc::FrameView{time, mode, m.display, m.text, m.dac};
}

// Each edit is tried in both modes: memory is filled, a copy taken, the edit made, and the copy
// compared with the memory as it now is. A pixel counts only in graphics mode and a character's
// colour only in text mode, while the DAC and the mode itself count in both.
TEST(FrameCopy, ShowsTheSamePictureWhateverTheMemoryItsModeHides) {
  struct Case {
    const char* what;
    // Runs after the copy was taken, on the memory or on the mode of the later view; the two flags
    // say whether the copy still matches, by the mode it was taken in.
    std::function<void(Memory&, uint8_t& mode)> edit;
    bool graphics_same, text_same;
  };
  const Case cases[] = {
      {"nothing", [](Memory&, uint8_t&) {}, true, true},
      {"the first pixel", [](Memory& m, uint8_t&) { m.display[0] ^= 1; }, false, true},
      {"the last pixel", [](Memory& m, uint8_t&) { m.display[pc::kDisplayBytes - 1] ^= 1; }, false,
       true},
      {"the last character's colour", [](Memory& m, uint8_t&) { m.text[pc::kTextBytes - 1] ^= 1; },
       true, false},
      {"the last colour", [](Memory& m, uint8_t&) { m.dac[pc::kDacBytes - 1] ^= 1; }, false, false},
      {"the mode",
       [](Memory&, uint8_t& mode) {
         mode = mode == pc::kModeGraphics13h ? pc::kModeText03h : pc::kModeGraphics13h;
       },
       false, false},
  };
  for (const uint8_t mode : {pc::kModeGraphics13h, pc::kModeText03h}) {
    for (const Case& c : cases) {
      auto memory = std::make_unique<Memory>();
      for (size_t i = 0; i < pc::kDisplayBytes; ++i) memory->display[i] = static_cast<uint8_t>(i);
      for (size_t i = 0; i < pc::kTextBytes; ++i) memory->text[i] = static_cast<uint8_t>(i * 7);
      // Kept to 0..63, the six bits a VGA DAC component has; flipping the lowest bit stays in that
      // range.
      for (size_t i = 0; i < pc::kDacBytes; ++i) memory->dac[i] = static_cast<uint8_t>(i % 64);
      auto copy = std::make_unique<FrameCopy>();
      EXPECT_FALSE(FrameCopyShows(*copy, View(*memory, mode, 0))) << "an empty copy";
      FrameCopyTake(*copy, View(*memory, mode, 5));
      EXPECT_EQ(copy->time, 5);
      EXPECT_EQ(copy->mode, mode);
      uint8_t now = mode;
      c.edit(*memory, now);
      const bool same = mode == pc::kModeGraphics13h ? c.graphics_same : c.text_same;
      // The view is of time 6 and the copy of time 5, so the "nothing" case also shows that time
      // has no part in the comparison.
      EXPECT_EQ(FrameCopyShows(*copy, View(*memory, now, 6)), same) << c.what << " in " << +mode;
      // Taken again through its own view, a copy is the same picture.
      auto again = std::make_unique<FrameCopy>();
      FrameCopyTake(*again, FrameCopyView(*copy));
      EXPECT_EQ(FrameCopyShows(*again, View(*memory, now, 6)), same) << c.what << " in " << +mode;
    }
  }
}

}  // namespace
}  // namespace host
