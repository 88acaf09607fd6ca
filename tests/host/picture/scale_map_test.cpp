// SPDX-License-Identifier: GPL-2.0-or-later
// Nearest-neighbour scaling by table: which source pixel each picture pixel
// shows, under either rule, and the maps that would read outside the source.
#include "host/picture/scale_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace host {
namespace {

TEST(CentredScaleMap, EachPixelShowsTheSourcePixelUnderItsCentre) {
  const ScaleMap triple = CentredScaleMap(320, 200, 960, 720);
  for (int x = 0; x < 960; ++x) ASSERT_EQ(triple.columns[x], x / 3);
  // 3.6 rows a source row: 4, 3, 4, 3, 4 ...
  EXPECT_EQ(std::vector<uint16_t>(triple.rows.begin(), triple.rows.begin() + 8),
            (std::vector<uint16_t>{0, 0, 0, 0, 1, 1, 1, 2}));
  EXPECT_EQ(triple.rows.back(), 199);
  const ScaleMap text = CentredScaleMap(720, 400, 960, 720);
  EXPECT_EQ(std::vector<uint16_t>(text.columns.begin(), text.columns.begin() + 5),
            (std::vector<uint16_t>{0, 1, 1, 2, 3}));
  const ScaleMap smaller = CentredScaleMap(320, 200, 160, 100);
  EXPECT_EQ(smaller.columns[0], 1);
  EXPECT_EQ(smaller.rows[99], 199);
  // Stepped in 16.16 fixed point, as SDL's software renderer steps: a centre
  // exactly on the edge between two source pixels (160.0 here) falls a
  // little short, on the pixel before it.
  const ScaleMap edge = CentredScaleMap(320, 200, 3, 2);
  EXPECT_EQ(edge.columns, (std::vector<uint16_t>{53, 159, 266}));
  EXPECT_EQ(edge.rows, (std::vector<uint16_t>{50, 150}));
  for (const ScaleMap& map : {triple, text, smaller, edge}) EXPECT_TRUE(ScaleMapIsValid(map));
}

// Screenshots and video files keep the top-left corner's pixel; the picture
// scaled by a map is the source pixel the map names.
TEST(CornerScaleMap, EachPixelShowsTheSourcePixelUnderItsCorner) {
  const ScaleMap triple = CornerScaleMap(320, 200, 960, 720);
  for (int x = 0; x < 960; ++x) ASSERT_EQ(triple.columns[x], x / 3);
  EXPECT_EQ(std::vector<uint16_t>(triple.rows.begin(), triple.rows.begin() + 8),
            (std::vector<uint16_t>{0, 0, 0, 0, 1, 1, 1, 1}));
  const ScaleMap smaller = CornerScaleMap(320, 200, 160, 100);
  EXPECT_EQ(smaller.columns[0], 0);
  EXPECT_EQ(smaller.rows[99], 198);
  std::vector<uint32_t> source(7 * 5), out(10 * 9);
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint32_t>(i);
  for (const ScaleMap& map : {CornerScaleMap(7, 5, 10, 9), CentredScaleMap(7, 5, 10, 9)}) {
    ASSERT_TRUE(ScaleMapIsValid(map));
    ScalePicture(map, source.data(), out.data());
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 10; ++x)
        ASSERT_EQ(out[y * 10 + x], map.rows[y] * 7u + map.columns[x]) << x << "," << y;
  }
}

TEST(ScaleMapIsValid, RefusesWhatWouldReadOutsideOrGoBack) {
  struct Case {
    const char* what;
    std::vector<uint16_t> columns;
    bool valid;
  };
  const Case cases[] = {
      {"whole", {0, 0, 1, 2, 319}, true},
      {"empty", {}, false},
      {"past the source", {0, 320}, false},
      {"going back", {0, 2, 1}, false},
  };
  const std::vector<uint32_t> source(320 * 200, 7);
  for (const Case& c : cases) {
    ScaleMap map = CentredScaleMap(320, 200, 4, 4);
    map.columns = c.columns;
    EXPECT_EQ(ScaleMapIsValid(map), c.valid) << c.what;
    // ScalePicture keeps to the same rule: what it refuses, it leaves untouched.
    std::vector<uint32_t> out(c.columns.size() * map.rows.size(), 0);
    EXPECT_EQ(ScalePicture(map, source.data(), out.data()), c.valid) << c.what;
    EXPECT_EQ(std::count(out.begin(), out.end(), 7u), c.valid ? std::ssize(out) : 0) << c.what;
  }
}

}  // namespace
}  // namespace host
