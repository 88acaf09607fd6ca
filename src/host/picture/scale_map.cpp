// Nearest-neighbour scaling by table.
#include "host/picture/scale_map.h"

#include <algorithm>
#include <cstring>

namespace host {
namespace {

// Entry i: the source index under output position i + offset/2 of `size`,
// offset 1 for the centre, 0 for the top-left corner.
std::vector<uint16_t> Table(int source, int size, int offset) {
  std::vector<uint16_t> table(static_cast<size_t>(std::max(size, 0)));
  for (int i = 0; i < size; ++i)
    table[i] = static_cast<uint16_t>((2 * static_cast<int64_t>(i) + offset) * source / (2 * size));
  return table;
}

ScaleMap MapOf(int source_width, int source_height, int width, int height, int offset) {
  ScaleMap map;
  map.source_width = source_width;
  map.source_height = source_height;
  map.columns = Table(source_width, width, offset);
  map.rows = Table(source_height, height, offset);
  return map;
}

bool TableFits(const std::vector<uint16_t>& table, int source) {
  if (table.empty() || table.back() >= source) return false;
  return std::is_sorted(table.begin(), table.end());
}

}  // namespace

ScaleMap CentredScaleMap(int source_width, int source_height, int width, int height) {
  return MapOf(source_width, source_height, width, height, 1);
}

ScaleMap CornerScaleMap(int source_width, int source_height, int width, int height) {
  return MapOf(source_width, source_height, width, height, 0);
}

bool ScaleMapIsValid(const ScaleMap& map) {
  return TableFits(map.columns, map.source_width) && TableFits(map.rows, map.source_height);
}

void ScalePicture(const ScaleMap& map, const uint32_t* source, uint32_t* out) {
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
}

}  // namespace host
