// SPDX-License-Identifier: GPL-2.0-or-later
// Nearest-neighbour scaling by table.
#include "host/picture/scale_map.h"

#include <algorithm>
#include <cstring>

namespace host {
namespace {

using Table = std::vector<uint16_t> (*)(int source, int size);

// Entry i: floor(i · source / size).
std::vector<uint16_t> CornerTable(int source, int size) {
  std::vector<uint16_t> table(static_cast<size_t>(std::max(size, 0)));
  for (int i = 0; i < size; ++i)
    table[i] = static_cast<uint16_t>(static_cast<int64_t>(i) * source / size);
  return table;
}

// Entry i: the whole part of (i + 1/2) steps of source/size, the step
// rounded down to a 65536th (so a little short of the exact centre where
// source/size is no whole number of 65536ths).
std::vector<uint16_t> CentreTable(int source, int size) {
  std::vector<uint16_t> table(static_cast<size_t>(std::max(size, 0)));
  if (size <= 0) return table;
  const uint64_t step = (static_cast<uint64_t>(std::max(source, 0)) << 16) / size;
  uint64_t position = step / 2;
  for (int i = 0; i < size; ++i, position += step) table[i] = static_cast<uint16_t>(position >> 16);
  return table;
}

ScaleMap MapOf(int source_width, int source_height, int width, int height, Table table) {
  ScaleMap map;
  map.source_width = source_width;
  map.source_height = source_height;
  map.columns = table(source_width, width);
  map.rows = table(source_height, height);
  return map;
}

bool TableFits(const std::vector<uint16_t>& table, int source) {
  if (table.empty() || table.back() >= source) return false;
  return std::is_sorted(table.begin(), table.end());
}

}  // namespace

ScaleMap CentredScaleMap(int source_width, int source_height, int width, int height) {
  return MapOf(source_width, source_height, width, height, CentreTable);
}

ScaleMap CornerScaleMap(int source_width, int source_height, int width, int height) {
  return MapOf(source_width, source_height, width, height, CornerTable);
}

bool ScaleMapIsValid(const ScaleMap& map) {
  return TableFits(map.columns, map.source_width) && TableFits(map.rows, map.source_height);
}

bool ScalePicture(const ScaleMap& map, const uint32_t* source, uint32_t* out) {
  if (!ScaleMapIsValid(map)) return false;
  const size_t width = map.columns.size();
  for (size_t y = 0; y < map.rows.size(); ++y, out += width) {
    // A row that shows the same source row as the one above is a copy.
    if (y > 0 && map.rows[y] == map.rows[y - 1]) {
      std::memcpy(out, out - width, width * sizeof *out);
      continue;
    }
    const uint32_t* in = source + static_cast<size_t>(map.rows[y]) * map.source_width;
    for (size_t x = 0; x < width; ++x) out[x] = in[map.columns[x]];
  }
  return true;
}

}  // namespace host
