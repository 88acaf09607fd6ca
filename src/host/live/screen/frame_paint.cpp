// SPDX-License-Identifier: GPL-2.0-or-later
// Painting a frame through its scale map, where it changed.
#include "host/live/screen/frame_paint.h"

#include <algorithm>
#include <cstring>

#include "host/live/screen/frame_pixels.h"
#include "host/picture/text_screen.h"

namespace host {
namespace {

constexpr int kDacEntryCount = 256;

// Source pixels [first_column, last_column] x [first_row, last_row].
struct SourceBox {
  int first_column, last_column, first_row, last_row;
};

// The picture pixels whose source pixel lies in [first, last] of `table`
// (which never goes back): [*begin, *end).
void PictureSpan(const std::vector<uint16_t>& table, int first, int last, int* begin, int* end) {
  *begin = static_cast<int>(std::lower_bound(table.begin(), table.end(), first) - table.begin());
  *end = static_cast<int>(std::upper_bound(table.begin(), table.end(), last) - table.begin());
}

// Paints the picture pixels of `box`; `pixel(i)` gives source pixel i.
template <typename SourcePixel>
PaintDamage PaintBox(const ScaleMap& map, const SourceBox& box, SourcePixel pixel,
                     uint32_t* picture, int pitch_pixels) {
  PaintDamage damage;
  int x_end = 0, y_end = 0;
  PictureSpan(map.columns, box.first_column, box.last_column, &damage.x, &x_end);
  PictureSpan(map.rows, box.first_row, box.last_row, &damage.y, &y_end);
  if (x_end <= damage.x || y_end <= damage.y) return PaintDamage{};
  damage.width = x_end - damage.x;
  damage.height = y_end - damage.y;
  const uint16_t* columns = map.columns.data();
  const size_t span_bytes = static_cast<size_t>(damage.width) * sizeof(uint32_t);
  int painted_row = -1;
  const uint32_t* painted = nullptr;
  for (int y = damage.y; y < y_end; ++y) {
    uint32_t* out = picture + static_cast<ptrdiff_t>(y) * pitch_pixels;
    const int row = map.rows[y];
    if (row == painted_row) {
      std::memcpy(out + damage.x, painted + damage.x, span_bytes);
      continue;
    }
    const size_t first = static_cast<size_t>(row) * static_cast<size_t>(map.source_width);
    for (int x = damage.x; x < x_end; ++x) out[x] = pixel(first + columns[x]);
    painted_row = row;
    painted = out;
  }
  return damage;
}

// Where two mode-13h frames of the same colours differ; false when nowhere.
bool ChangedBox(const uint8_t* now, const uint8_t* before, SourceBox* box) {
  *box = SourceBox{pc::kScreenWidth, -1, -1, -1};
  for (int row = 0; row < pc::kScreenHeight; ++row) {
    const uint8_t* a = now + row * pc::kScreenWidth;
    const uint8_t* b = before + row * pc::kScreenWidth;
    if (std::memcmp(a, b, pc::kScreenWidth) == 0) continue;
    int first = 0, last = pc::kScreenWidth - 1;
    while (a[first] == b[first]) ++first;
    while (a[last] == b[last]) --last;
    box->first_column = std::min(box->first_column, first);
    box->last_column = std::max(box->last_column, last);
    if (box->first_row < 0) box->first_row = row;
    box->last_row = row;
  }
  return box->first_row >= 0;
}

bool PainterFits(const FramePainter& p) {
  const bool sources = p.graphics.source_width == pc::kScreenWidth &&
                       p.graphics.source_height == pc::kScreenHeight &&
                       p.text.source_width == kTextScreenWidthPixels &&
                       p.text.source_height == kTextScreenHeightPixels;
  const bool one_size = p.graphics.columns.size() == p.text.columns.size() &&
                        p.graphics.rows.size() == p.text.rows.size();
  return sources && one_size && ScaleMapIsValid(p.graphics) && ScaleMapIsValid(p.text);
}

}  // namespace

void ForgetPainted(FramePainter& painter) {
  painter.painted->time = kNoFrame;
}

PaintDamage PaintFrame(FramePainter& painter, const FrameCopy& frame, bool cursor_visible,
                       uint32_t* picture, int pitch_pixels) {
  if (!PainterFits(painter)) return {};
  FrameCopy& before = *painter.painted;
  const bool same_mode = before.time != kNoFrame && before.mode == frame.mode;
  const bool same_colours = same_mode && std::memcmp(before.dac, frame.dac, pc::kDacBytes) == 0;
  PaintDamage damage;
  if (frame.mode == pc::kModeGraphics13h) {
    SourceBox box{0, pc::kScreenWidth - 1, 0, pc::kScreenHeight - 1};
    if (!same_colours || ChangedBox(frame.display, before.display, &box)) {
      uint32_t colours[kDacEntryCount];
      for (int i = 0; i < kDacEntryCount; ++i) colours[i] = DacEntryRgb(frame.dac, i);
      const uint8_t* display = frame.display;
      damage = PaintBox(
          painter.graphics, box, [&](size_t i) { return colours[display[i]]; }, picture,
          pitch_pixels);
    }
  } else if (!same_colours || painter.painted_cursor != cursor_visible ||
             std::memcmp(before.text, frame.text, pc::kTextBytes) != 0) {
    // Text changes seldom (the cursor's blink, the end screen's slide): all of it.
    painter.text_pixels.resize(kTextScreenPixels);
    int width = 0, height = 0;
    FramePixels(frame, cursor_visible, painter.text_pixels, &width, &height);
    const uint32_t* pixels = painter.text_pixels.data();
    const SourceBox all{0, kTextScreenWidthPixels - 1, 0, kTextScreenHeightPixels - 1};
    damage = PaintBox(
        painter.text, all, [&](size_t i) { return pixels[i]; }, picture, pitch_pixels);
  }
  std::memcpy(&before, &frame, sizeof(FrameCopy));
  painter.painted_cursor = cursor_visible;
  return damage;
}

}  // namespace host
