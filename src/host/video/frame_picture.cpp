// Nearest-neighbour pictures of the VGA's frames.
#include "host/video/frame_picture.h"

#include <cstring>

#include "host/picture/text_screen.h"
#include "pc/vga.h"

namespace host {
namespace {

// map[i]: the source index shown at output index i.
std::vector<int> NearestMap(int output_count, int source_count) {
  std::vector<int> map(static_cast<size_t>(output_count));
  for (int i = 0; i < output_count; ++i)
    map[static_cast<size_t>(i)] =
        static_cast<int>(static_cast<int64_t>(i) * source_count / output_count);
  return map;
}

// An output row that shows the same source row as the one above is a copy.
void Scale(FramePicture& p, const uint32_t* source, int source_width,
           const std::vector<int>& columns, const std::vector<int>& rows) {
  const size_t width = static_cast<size_t>(p.width_pixels);
  for (int y = 0; y < p.height_pixels; ++y) {
    uint32_t* out = p.rgb.data() + static_cast<size_t>(y) * width;
    const int row = rows[static_cast<size_t>(y)];
    if (y > 0 && row == rows[static_cast<size_t>(y) - 1]) {
      std::memcpy(out, out - width, width * sizeof *out);
      continue;
    }
    const uint32_t* in = source + static_cast<size_t>(row) * static_cast<size_t>(source_width);
    for (size_t x = 0; x < width; ++x) out[x] = in[columns[x]];
  }
}

}  // namespace

void FramePictureInit(FramePicture& p, int width_pixels, int height_pixels) {
  p.width_pixels = width_pixels;
  p.height_pixels = height_pixels;
  p.rgb.assign(static_cast<size_t>(width_pixels) * static_cast<size_t>(height_pixels), 0);
  p.source.assign(kTextScreenPixels, 0);
  p.graphics_columns = NearestMap(width_pixels, pc::kScreenWidth);
  p.graphics_rows = NearestMap(height_pixels, pc::kScreenHeight);
  p.text_columns = NearestMap(width_pixels, kTextScreenWidthPixels);
  p.text_rows = NearestMap(height_pixels, kTextScreenHeightPixels);
}

void FramePictureDraw(FramePicture& p, const pc::FrameView& frame) {
  if (frame.mode == pc::kModeGraphics13h) {
    RenderGraphicsScreen(frame.display, frame.dac, p.source.data());
    Scale(p, p.source.data(), pc::kScreenWidth, p.graphics_columns, p.graphics_rows);
  } else {
    RenderTextScreen(frame.text, frame.dac, p.source.data(), nullptr);
    Scale(p, p.source.data(), kTextScreenWidthPixels, p.text_columns, p.text_rows);
  }
}

}  // namespace host
