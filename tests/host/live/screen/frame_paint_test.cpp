// SPDX-License-Identifier: GPL-2.0-or-later
// The window's painter against the obvious version: every picture pixel is
// the source pixel its map names, after any sequence of frames.
#include "host/live/screen/frame_paint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "host/live/screen/frame_pixels.h"
#include "host/picture/text_screen.h"
#include "random_frame.h"

namespace host {
namespace {

// Random frames are painted into a Surface and compared with a slow reference: FramePixels expands
// the frame, and the painter's own ScaleMap names the source pixel for each picture pixel. A
// FramePainter remembers what it painted last and skips what has not changed, so it has to stay
// with the same surface through a sequence, and ForgetPainted is the way to start again. The tests
// cover full sequences with mode changes, maps that must be refused, and the rectangle of damage
// that PaintFrame returns.
constexpr uint32_t kUntouched = 0xDEADBEEF;

// A surface with a margin around the picture, to see that nothing outside
// the picture is written.
struct Surface {
  static constexpr int kMargin = 3;
  // The order of these members matters: pixels is sized from pitch, and members are initialised in
  // the order they are declared. The pitch counts both side margins, so a picture 960 wide has a
  // pitch of 966.
  int width, height, pitch;
  std::vector<uint32_t> pixels;
  Surface(int w, int h)
      : width(w),
        height(h),
        pitch(w + 2 * kMargin),
        pixels(static_cast<size_t>(pitch) * (h + 2 * kMargin), kUntouched) {}
  // Skips three whole rows and three columns: with a pitch of 966 the picture starts at index 3 *
  // 966 + 3 = 2901.
  uint32_t* picture() { return pixels.data() + kMargin * pitch + kMargin; }
  // Takes picture coordinates, and negative ones down to -kMargin are valid: at(-3, -3) is
  // pixels[0].
  uint32_t at(int x, int y) const { return pixels[(y + kMargin) * pitch + x + kMargin]; }
};

FramePainter Painter(int width, int height) {
  FramePainter painter;
  painter.graphics = CentredScaleMap(pc::kScreenWidth, pc::kScreenHeight, width, height);
  painter.text = CentredScaleMap(kTextScreenWidthPixels, kTextScreenHeightPixels, width, height);
  return painter;
}

// Every pixel of the picture is the frame's pixel its map names, and the
// margin is untouched.
void ExpectPicture(const Surface& s, const FramePainter& painter, const FrameCopy& frame,
                   bool cursor, const char* what) {
  // Room for a frame of either mode. The width that FramePixels reports is the row stride used
  // below, so it must come from there and not from the text screen's size.
  std::vector<uint32_t> source(kTextScreenPixels);
  int width = 0, height = 0;
  FramePixels(frame, cursor, source, &width, &height);
  const ScaleMap& map = frame.mode == pc::kModeGraphics13h ? painter.graphics : painter.text;
  // Mismatches are counted and reported once; an expectation for each pixel could print hundreds
  // of thousands of failures.
  int wrong = 0;
  for (int y = -Surface::kMargin; y < s.height + Surface::kMargin; ++y) {
    for (int x = -Surface::kMargin; x < s.width + Surface::kMargin; ++x) {
      const bool inside = x >= 0 && y >= 0 && x < s.width && y < s.height;
      // The maps are indexed only when the point is inside, since x and y are negative in the top
      // and left margins.
      const uint32_t expected =
          inside ? source[static_cast<size_t>(map.rows[y]) * width + map.columns[x]] : kUntouched;
      if (s.at(x, y) != expected) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0) << what;
}

TEST(PaintFrame, EveryFrameOfASequenceIsPaintedWhole) {
  struct Step {
    const char* what;
    uint8_t mode;
    // The same mode and seed give the same memory, so the first two steps differ in nothing but
    // the cursor.
    uint32_t seed;
    bool cursor;
    bool small_change;  // the frame before with a few pixels changed
  };
  const Step steps[] = {
      {"a text screen", pc::kModeText03h, 1, true, false},
      {"its cursor off", pc::kModeText03h, 1, false, false},
      {"graphics after text", pc::kModeGraphics13h, 2, true, false},
      {"a few pixels changed", pc::kModeGraphics13h, 2, true, true},
      {"new colours, same pixels", pc::kModeGraphics13h, 3, true, false},
      {"text after graphics", pc::kModeText03h, 4, true, false},
  };
  // 960 and 1280 are whole multiples of the 320 graphics columns; 333 is not, so there some source
  // columns are wider than others.
  for (const auto& size : {std::pair{960, 720}, std::pair{1280, 960}, std::pair{333, 251}}) {
    Surface surface(size.first, size.second);
    // One painter and one surface serve all the steps of a size, so anything skipped wrongly in
    // one step is still on the surface when it is compared.
    FramePainter painter = Painter(size.first, size.second);
    std::unique_ptr<FrameCopy> frame;
    for (const Step& step : steps) {
      // Edits the frame of the step before in place, so the first step must not be a small change:
      // there is no frame yet.
      if (step.small_change) {
        frame->display[77 * pc::kScreenWidth + 101] ^= 0x55;
        frame->display[90 * pc::kScreenWidth + 40] ^= 0x55;
      } else {
        frame = RandomFrame(step.mode, step.seed);
        // Seed 3 brings its own palette but takes seed 2's display bytes. Apart from the two
        // pixels flipped in the step before, only colours differ on the screen, so comparing
        // display bytes alone would leave old colours standing.
        if (step.seed == 3)
          std::memcpy(frame->display, RandomFrame(step.mode, 2)->display, pc::kDisplayBytes);
      }
      PaintFrame(painter, *frame, step.cursor, surface.picture(), surface.pitch);
      ExpectPicture(surface, painter, *frame, step.cursor, step.what);
    }
  }
}

// A painter whose maps do not fit would read outside the frame or write
// outside the picture: it paints nothing.
TEST(PaintFrame, MapsThatDoNotFitPaintNothing) {
  struct Case {
    const char* what;
    std::function<void(FramePainter&)> spoil;
    uint8_t mode;
  };
  const Case cases[] = {
      {"a column past the source",
       [](FramePainter& p) { p.graphics.columns.back() = pc::kScreenWidth; }, pc::kModeGraphics13h},
      {"a map for another source",
       [](FramePainter& p) { p.graphics = CentredScaleMap(640, 400, 960, 720); },
       pc::kModeGraphics13h},
      {"text rows of another size",
       [](FramePainter& p) {
         p.text = CentredScaleMap(kTextScreenWidthPixels, kTextScreenHeightPixels, 960, 900);
       },
       pc::kModeText03h},
      {"an empty map", [](FramePainter& p) { p.text.rows.clear(); }, pc::kModeText03h},
  };
  for (const Case& c : cases) {
    // The surface is 900 high though the painter is made for 720. The text map with 900 rows would
    // therefore still land inside it, and show up as changed pixels.
    Surface surface(960, 900);
    FramePainter painter = Painter(960, 720);
    c.spoil(painter);
    const PaintDamage damage =
        PaintFrame(painter, *RandomFrame(c.mode, 7), true, surface.picture(), surface.pitch);
    EXPECT_EQ(damage.width * damage.height, 0) << c.what;
    EXPECT_TRUE(std::all_of(surface.pixels.begin(), surface.pixels.end(), [](uint32_t p) {
      return p == kUntouched;
    })) << c.what;
  }
}

TEST(PaintFrame, PaintsOnlyWhereTheFrameChanged) {
  Surface surface(960, 720);
  FramePainter painter = Painter(960, 720);
  std::unique_ptr<FrameCopy> frame = RandomFrame(pc::kModeGraphics13h, 5);
  const PaintDamage first = PaintFrame(painter, *frame, true, surface.picture(), surface.pitch);
  EXPECT_EQ(first.width * first.height, 960 * 720);
  EXPECT_EQ(PaintFrame(painter, *frame, true, surface.picture(), surface.pitch).width, 0);
  // Source pixels (10, 20) and (12, 21): columns 30-38, the rows that show 20 and 21.
  frame->display[20 * pc::kScreenWidth + 10] ^= 1;
  frame->display[21 * pc::kScreenWidth + 12] ^= 1;
  const PaintDamage lens = PaintFrame(painter, *frame, true, surface.picture(), surface.pitch);
  EXPECT_EQ(lens.x, 30);
  // The damage is one rectangle around both changes. At three columns for each source pixel, 10
  // covers 30 to 32 and 12 covers 36 to 38, so the width is 38 - 30 + 1 = 9, with the unchanged
  // pixel 11 included.
  EXPECT_EQ(lens.width, 9);
  // Rows are checked through the map because 720 / 200 = 3.6, so source rows differ in height. The
  // first and last damaged rows must show 20 and 21, and their outer neighbours must not.
  EXPECT_EQ(painter.graphics.rows[lens.y], 20);
  EXPECT_EQ(painter.graphics.rows[lens.y + lens.height - 1], 21);
  EXPECT_GT(painter.graphics.rows[lens.y + lens.height], 21);
  EXPECT_LT(painter.graphics.rows[lens.y - 1], 20);
  // After ForgetPainted all of it again, as for a new surface.
  ForgetPainted(painter);
  const PaintDamage again = PaintFrame(painter, *frame, true, surface.picture(), surface.pitch);
  EXPECT_EQ(again.width * again.height, 960 * 720);
}

}  // namespace
}  // namespace host
