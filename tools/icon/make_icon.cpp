// SPDX-License-Identifier: GPL-2.0-or-later
// make_icon ART_TXT SIZE OUT.png
// The desktop icon: the logotype's first letter, cut from the title picture
// that art.txt describes, centred on a transparent square of kIconSidePx
// pixels and enlarged SIZE / kIconSidePx times without smoothing, so that the
// pixels stay as sharp as the show draws them.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "art_source.h"
#include "palette_builder.h"
#include "preview_png.h"
#include "title_picture.h"

namespace {

constexpr int kIconSidePx = 48;
constexpr int kMaxScale = 8;

int Fail(const std::string& message) {
  std::fprintf(stderr, "make_icon: %s\n", message.c_str());
  return 1;
}

// The margin's colour, found in the picture's corner.
uint8_t Background(const art::ColumnImage& title) {
  return title.at(0, 0);
}

bool ColumnHasInk(const art::ColumnImage& title, int column) {
  for (int r = 0; r < title.rows; ++r)
    if (title.at(column, r) != Background(title)) return true;
  return false;
}

// The columns and rows of the first letter's ink: from the first inked column
// to the last one before a blank column.
struct Box {
  int left = 0, right = -1, top = 0, bottom = -1;
};

Box FirstLetter(const art::ColumnImage& title) {
  Box box;
  int c = 0;
  while (c < art::kScreenColumns && !ColumnHasInk(title, c)) ++c;
  box.left = c;
  while (c < art::kScreenColumns && ColumnHasInk(title, c)) ++c;
  box.right = c - 1;
  box.top = title.rows;
  for (c = box.left; c <= box.right; ++c)
    for (int r = 0; r < title.rows; ++r)
      if (title.at(c, r) != Background(title)) {
        box.top = std::min(box.top, r);
        box.bottom = std::max(box.bottom, r);
      }
  return box;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_icon ART_TXT SIZE OUT.png\n");
    return 2;
  }
  const std::string art_path = argv[1];
  const std::string out_path = argv[3];
  int size = 0;
  const char* size_end = argv[2] + std::strlen(argv[2]);
  const auto parsed = std::from_chars(argv[2], size_end, size);
  if (parsed.ec != std::errc() || parsed.ptr != size_end || size % kIconSidePx != 0 ||
      size / kIconSidePx < 1 || size / kIconSidePx > kMaxScale)
    return Fail("SIZE is a multiple of " + std::to_string(kIconSidePx) + " up to " +
                std::to_string(kIconSidePx * kMaxScale) + ", not '" + argv[2] + "'");

  std::ifstream in(art_path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in) return Fail("cannot read " + art_path);
  art::ArtSource source;
  art::SourceError source_error;
  if (!art::ParseArtSource(text.str(), &source, &source_error))
    return Fail(art_path + ":" + std::to_string(source_error.line) + ": " + source_error.message);
  std::string error;
  art::ColumnImage title(art::kTitleRows);
  if (!art::BuildTitle(source, &title, &error)) return Fail(error);

  const Box letter = FirstLetter(title);
  const int width = letter.right - letter.left + 1;
  const int height = letter.bottom - letter.top + 1;
  if (width <= 0 || height <= 0) return Fail("the title has no ink");
  if (width > kIconSidePx || height > kIconSidePx)
    return Fail("the first letter, " + std::to_string(width) + "x" + std::to_string(height) +
                " pixels, does not fit the icon's " + std::to_string(kIconSidePx));
  // Only the letter: its neighbours are closer than the icon's margin.
  art::ColumnImage cut = title;
  for (int c = 0; c < art::kScreenColumns; ++c)
    if (c < letter.left || c > letter.right)
      for (int r = 0; r < cut.rows; ++r) cut.at(c, r) = Background(title);
  const int column = letter.left - (kIconSidePx - width) / 2;
  const int row = letter.top - (kIconSidePx - height) / 2;
  if (!art::WriteIconPng(out_path, cut, art::BuildPalette(source), Background(title), column, row,
                         kIconSidePx, size / kIconSidePx))
    return Fail("cannot write " + out_path);
  return 0;
}
