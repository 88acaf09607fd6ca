// SPDX-License-Identifier: GPL-2.0-or-later
// Nearest-neighbour scaling by table: which source column and row each
// picture pixel shows. Two rules, each kept where its pictures have always
// been made by it: the source pixel under the picture pixel's centre (the
// live window), or under its top-left corner (screenshots and video files).
#pragma once

#include <cstdint>
#include <vector>

namespace host {

// Scaling of a source_width x source_height picture to the tables' sizes:
// columns[x] is the source column of picture column x, rows[y] the source
// row of picture row y; neither goes back.
struct ScaleMap {
  int source_width = 0;
  int source_height = 0;
  std::vector<uint16_t> columns;
  std::vector<uint16_t> rows;
};

// Each picture pixel shows the source pixel under its centre, stepped across
// in 16.16 fixed point from half a step in: the very pixels SDL's software
// renderer chose when it scaled the window's picture, which the window,
// painting its own pixels now, keeps showing.
ScaleMap CentredScaleMap(int source_width, int source_height, int width, int height);
// Each picture pixel shows the source pixel under its top-left corner:
// column floor(x · source_width / width), rows likewise.
ScaleMap CornerScaleMap(int source_width, int source_height, int width, int height);
// Not empty, every entry inside the source, and never going back.
bool ScaleMapIsValid(const ScaleMap& map);

// The whole source (source_width x source_height pixels, row-major) scaled
// into `out`, columns.size() x rows.size() pixels. A map that is not valid
// would read outside the source: it scales nothing and gives back false.
bool ScalePicture(const ScaleMap& map, const uint32_t* source, uint32_t* out);

}  // namespace host
