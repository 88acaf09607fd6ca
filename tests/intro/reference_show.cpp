// SPDX-License-Identifier: GPL-2.0-or-later
#include "reference_show.h"

#include <cstring>

#include "intro/resources.h"
#include "lens/lens_table.h"
#include "lzss/lzss.h"
#include "lzss_test_support.h"
#include "pc/default_palettes.h"

namespace {

std::vector<uint8_t> Unpack(const uint8_t* data, size_t size) {
  lzss::LzssInit(lzss_test::kAnySegment);
  std::vector<uint8_t> picture = lzss_test::Decode({data, size}).output;
  lzss::LzssDone();
  return picture;
}

struct Reference {
  std::vector<uint8_t> screen = std::vector<uint8_t>(64'000, 0);
  std::vector<uint8_t> text = std::vector<uint8_t>(4'000, 0);
  std::vector<uint8_t> dac;
  uint8_t mode = 0x13;
  const std::function<void(const RecordedFrame&)>* sink;

  void Emit() { (*sink)(RecordedFrame{mode, 0, mode == 0x13 ? screen : text, dac}); }

  // Picture column c, row r lands on (x + 1 + c, y + 1 + r) when that is on
  // screen columns 1-319, rows 0-199; picture column 319 and colour 0 never.
  void Blit(const std::vector<uint8_t>& picture, int height, int x, int y) {
    for (int c = 0; c <= 318; ++c)
      for (int r = 0; r < height; ++r) {
        const int sx = x + 1 + c, sy = y + 1 + r;
        const uint8_t v =
            c * height + r < static_cast<int>(picture.size()) ? picture[c * height + r] : 0;
        if (sx >= 1 && sx <= 319 && sy >= 0 && sy <= 199 && v) screen[sy * 320 + sx] = v;
      }
    Emit();
  }
};

}  // namespace

void RenderReferenceShow(int lens_frames, const std::function<void(const RecordedFrame&)>& frame) {
  const std::vector<uint8_t> title = Unpack(intro::kTitlePacked, intro::kTitlePackedSize);
  const std::vector<uint8_t> line2 = Unpack(intro::kStrip1Packed, intro::kStrip1PackedSize);
  const std::vector<uint8_t> line3(intro::kStrip2Picture,
                                   intro::kStrip2Picture + intro::kStripPictureSize);
  const std::vector<uint8_t> line4(intro::kStrip3Picture,
                                   intro::kStrip3Picture + intro::kStripPictureSize);
  const pc::DacPalette default13 = pc::DefaultPalette13h();
  const pc::DacPalette default03 = pc::DefaultPalette03h();

  Reference ref;
  ref.sink = &frame;
  ref.dac.assign(default13.begin(), default13.end());
  ref.Emit();  // mode 13h
  ref.dac.assign(intro::kPaletteData, intro::kPaletteData + intro::kPaletteSize);
  ref.Emit();  // the picture's palette

  for (int k = 0; k < 50; ++k) ref.Blit(title, 60, 200 - 4 * k, 140 - 2 * k);
  for (int k = 0; k < 10; ++k) ref.Blit(title, 60, 0, 40 - 3 * k);
  for (int k = 0; k < 121; ++k) ref.Blit(line2, 20, -3, 190 - k);
  for (int k = 0; k < 320; ++k) ref.Blit(line3, 20, 320 - k, 100);
  for (int k = 0; k < 203; ++k) ref.Blit(line4, 20, -200 + k, 130);

  // The lens: positions by the path, pixels from the untouched picture.
  lens::BuildLensTable();
  const std::vector<uint8_t> picture = ref.screen;
  int lens_x = 30, step = 2;
  for (int k = 0; k < lens_frames; ++k) {
    const int y = intro::WaveTable[(128 + 3 * k) % 256] + 15;
    ref.screen = picture;
    for (int a = 0; a < 60; ++a)
      for (int b = 0; b < 60; ++b) {
        const int t = lens::GetLensTable()[a * 60 + b];
        if (t) ref.screen[(y + b) * 320 + lens_x + a] = picture[(y + b - t) * 320 + lens_x + a + t];
      }
    ref.Emit();
    lens_x += step;
    if (lens_x < 25 || lens_x + 60 > 295) step = -step;
  }

  for (int k = 0; k < 80; ++k) ref.Blit(line4, 20, 1 + 4 * k, 130);
  for (int k = 0; k < 80; ++k) ref.Blit(line3, 20, 1 - 4 * k, 100);
  for (int k = 0; k < 82; ++k) ref.Blit(line2, 20, -3 + 4 * k, 70);
  for (int k = 0; k < 30; ++k) ref.Blit(title, 60, 0, 10 + 3 * k);

  const std::vector<uint8_t> before_white = ref.dac;
  for (int k = 1; k <= 64; ++k) {
    for (size_t i = 0; i < 768; ++i)
      ref.dac[i] = static_cast<uint8_t>((63 - before_white[i]) * k / 64 + before_white[i]);
    ref.Emit();
  }
  const std::vector<uint8_t> before_black = ref.dac;
  for (int level = 63; level >= 0; --level) {
    for (size_t i = 0; i < 768; ++i)
      ref.dac[i] = static_cast<uint8_t>(before_black[i] * level / 64);
    ref.Emit();
  }

  ref.mode = 0x03;
  ref.dac.assign(default03.begin(), default03.end());
  for (size_t i = 0; i < 4'000; i += 2) {
    ref.text[i] = 0x20;
    ref.text[i + 1] = 0x07;
  }
  ref.Emit();
  for (int k = 0; k < 26; ++k) {
    const int x = 75 - 3 * k, y = 26 - k;
    for (int r = 0; r < 24; ++r)
      for (int c = 0; c < 80; ++c)
        if (y + r <= 24 && x + c <= 79)
          for (int byte = 0; byte < 2; ++byte)
            ref.text[((y + r) * 80 + x + c) * 2 + byte] =
                intro::kEndScreen[(r * 80 + c) * 2 + byte];
    ref.Emit();
  }
}
