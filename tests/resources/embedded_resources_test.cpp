// SPDX-License-Identifier: GPL-2.0-or-later
// The committed resource files: the tool makes them again byte for byte, and
// they have what the show relies on (opaque pictures with black margins, a
// black margin colour, packed streams that end the decoder's way, a text
// screen within the text mode's rules, the lens path).
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "art_source.h"
#include "picture_types.h"
#include "strip_picture.h"
#include "title_picture.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes Committed(const std::string& name) {
  return ReadFile(fs::path(RESOURCE_DIR) / name);
}

// What the program's decoder does with a stream, and how the stream ended.
struct Decoded {
  Bytes output;
  bool ended_inside_reference = false;  // input ran out at a reference's first byte
  bool rest_of_flags_zero = false;      // the flag bits behind the last item were 0
};

// The stream format as the program reads it: flag bytes taken bit 0 first,
// literals, and references to absolute positions of a 4096-byte ring that
// starts zeroed with the first byte going to position 4078.
Decoded Decode(const Bytes& stream) {
  constexpr unsigned kRingMask = 0xFFF;
  constexpr unsigned kFirstRingPosition = 0xFEE;
  constexpr unsigned kShortestReference = 3;
  std::array<uint8_t, kRingMask + 1> ring{};
  Decoded result;
  unsigned r = kFirstRingPosition;
  size_t in = 0;
  while (in < stream.size()) {
    unsigned flags = stream[in++];
    for (int item = 0; item < 8; ++item, flags >>= 1) {
      if (in == stream.size()) {
        result.ended_inside_reference = (flags & 1) == 0;
        result.rest_of_flags_zero = flags == 0;
        return result;
      }
      if (flags & 1) {
        uint8_t c = stream[in++];
        ring[r] = c;
        r = (r + 1) & kRingMask;
        result.output.push_back(c);
        continue;
      }
      if (in + 1 >= stream.size()) return result;  // reference cut after B0
      unsigned b0 = stream[in++];
      unsigned b1 = stream[in++];
      unsigned p = b0 | ((b1 >> 4) << 8);
      unsigned n = (b1 & 0x0F) + kShortestReference;
      for (unsigned k = 0; k < n; ++k, ++p) {
        uint8_t c = ring[p & kRingMask];
        ring[r] = c;
        r = (r + 1) & kRingMask;
        result.output.push_back(c);
      }
    }
  }
  return result;  // ended on a group boundary: no stop at a missing reference
}

constexpr int kLastColumn = 319;
constexpr uint8_t kMargin = 81;

struct PictureCase {
  const char* name;
  int rows;
  int margin_columns;
  int margin_rows;
};

Bytes PictureBytes(const std::string& name) {
  if (name == "title.lzs" || name == "line2.lzs") return Decode(Committed(name)).output;
  return Committed(name);
}

class PictureTest : public testing::TestWithParam<PictureCase> {};

TEST_P(PictureTest, OpaqueWithBlackMarginAndUndrawnLastColumn) {
  const PictureCase& p = GetParam();
  Bytes pixels = PictureBytes(p.name);
  ASSERT_EQ(pixels.size(), static_cast<size_t>(320 * p.rows));
  for (int c = 0; c < 320; ++c)
    for (int r = 0; r < p.rows; ++r) {
      uint8_t v = pixels[static_cast<size_t>(c * p.rows + r)];
      bool in_margin = c < p.margin_columns || c >= kLastColumn - p.margin_columns ||
                       r < p.margin_rows || r >= p.rows - p.margin_rows;
      if (c == kLastColumn)
        ASSERT_EQ(v, 0) << p.name << " column " << c << " row " << r;
      else if (in_margin)
        ASSERT_EQ(v, kMargin) << p.name << " column " << c << " row " << r;
      else
        ASSERT_NE(v, 0) << p.name << " column " << c << " row " << r;
    }
}

TEST_P(PictureTest, HasContentInsideTheMargin) {
  const PictureCase& p = GetParam();
  Bytes pixels = PictureBytes(p.name);
  size_t inked = 0;
  for (uint8_t v : pixels) inked += v != kMargin && v != 0;
  EXPECT_GT(inked, pixels.size() / 20) << p.name;
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, PictureTest,
    testing::Values(PictureCase{"title.lzs", 60, 32, 15}, PictureCase{"line2.lzs", 20, 10, 2},
                    PictureCase{"line3.pix", 20, 10, 2}, PictureCase{"line4.pix", 20, 10, 2}),
    [](const auto& info) {
      std::string name = info.param.name;
      return name.substr(0, name.find('.')) + "_" + name.substr(name.find('.') + 1);
    });

TEST(EmbeddedResources, HaveTheirSizes) {
  const std::pair<const char*, size_t> sizes[] = {
      {"title.lzs", 5'155}, {"dorl.pal", 768}, {"line2.lzs", 1'058},     {"line3.pix", 6'400},
      {"line4.pix", 6'400}, {"wave.bin", 256}, {"endscreen.bin", 3'860},
  };
  for (const auto& [name, size] : sizes) EXPECT_EQ(Committed(name).size(), size) << name;
}

TEST(EmbeddedResources, ToolMakesThemAgainByteForByte) {
  fs::path out = fs::temp_directory_path() / ("make_resources_" + std::to_string(getpid()));
  fs::remove_all(out);
  fs::create_directories(out);
  std::string command = std::string("\"") + MAKE_RESOURCES + "\" \"" + out.string() + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  for (const char* name : {"title.lzs", "dorl.pal", "line2.lzs", "line3.pix", "line4.pix",
                           "endscreen.bin", "wave.bin"}) {
    Bytes made = ReadFile(out / name);
    EXPECT_FALSE(made.empty()) << name;
    EXPECT_TRUE(made == Committed(name)) << name << " differs from the committed copy";
  }
  fs::remove_all(out);
}

TEST(PackedPictures, DecodeToThePicturesAndEndAtAMissingReference) {
  std::ifstream in(fs::path(RESOURCE_DIR) / "art.txt", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  art::ArtSource source;
  art::SourceError source_error;
  ASSERT_TRUE(art::ParseArtSource(text, &source, &source_error)) << source_error.message;
  std::string error;
  art::ColumnImage title(art::kTitleRows), strip(art::kStripRows);
  ASSERT_TRUE(art::BuildTitle(source, &title, &error)) << error;
  ASSERT_TRUE(art::BuildStrip(source, 0, &strip, &error)) << error;

  const std::pair<const char*, const art::ColumnImage*> streams[] = {{"title.lzs", &title},
                                                                     {"line2.lzs", &strip}};
  for (const auto& [name, picture] : streams) {
    Decoded d = Decode(Committed(name));
    EXPECT_EQ(d.output.size(), picture->pixels.size()) << name;
    EXPECT_TRUE(d.output == picture->pixels) << name;
    EXPECT_TRUE(d.ended_inside_reference) << name;
    EXPECT_TRUE(d.rest_of_flags_zero) << name;
  }
}

TEST(Palette, MarginAndTransparentColoursBlackComponentsSixBit) {
  Bytes pal = Committed("dorl.pal");
  ASSERT_EQ(pal.size(), 768u);
  for (size_t i = 0; i < pal.size(); ++i) EXPECT_LE(pal[i], 63) << "byte " << i;
  for (int index : {0, 81})
    for (int k = 0; k < 3; ++k) EXPECT_EQ(pal[static_cast<size_t>(index * 3 + k)], 0) << index;
}

TEST(Palette, EveryInkColourOfThePicturesShows) {
  Bytes pal = Committed("dorl.pal");
  for (const char* name : {"title.lzs", "line2.lzs", "line3.pix", "line4.pix"})
    for (uint8_t v : PictureBytes(name)) {
      if (v == 0 || v == kMargin) continue;
      int sum = pal[v * 3u] + pal[v * 3u + 1] + pal[v * 3u + 2];
      ASSERT_GT(sum, 0) << name << " uses colour " << int(v) << ", which is black";
    }
}

TEST(EndScreen, AttributesBackgroundsAndSpareCells) {
  Bytes screen = Committed("endscreen.bin");
  ASSERT_EQ(screen.size(), 3'860u);
  size_t blanks = 0, white_blanks = 0, blocks_in_upper_rows = 0, letters_below = 0;
  for (size_t cell = 0; cell < screen.size() / 2; ++cell) {
    uint8_t ch = screen[cell * 2];
    uint8_t attribute = screen[cell * 2 + 1];
    EXPECT_EQ(attribute & 0x80, 0) << "blink in cell " << cell;
    int background = (attribute >> 4) & 7;
    EXPECT_TRUE(background == 0 || background == 3 || background == 7)
        << "background " << background << " in cell " << cell;
    if (cell >= 24 * 80) {
      EXPECT_EQ(ch, 0x20) << "spare cell " << cell;
      EXPECT_EQ(attribute, 0x0F) << "spare cell " << cell;
      continue;
    }
    bool block = ch == 0xDB || ch == 0xDC || ch == 0xDF || ch == 0xDD || ch == 0xDE ||
                 (ch >= 0xB0 && ch <= 0xB2);
    size_t row = cell / 80;
    if (ch == 0x20) {
      ++blanks;
      white_blanks += attribute == 0x0F;
    }
    if (block && row < 8) ++blocks_in_upper_rows;
    if (row >= 8 && ((ch | 0x20) >= 'a' && (ch | 0x20) <= 'z')) ++letters_below;
    EXPECT_TRUE(ch == 0x20 || block || (ch > 0x20 && ch < 0x7F)) << "character in cell " << cell;
  }
  EXPECT_GT(white_blanks * 2, blanks);
  EXPECT_GT(blocks_in_upper_rows, 100u);
  EXPECT_GT(letters_below, 100u);
}

TEST(WaveTable, IsTheLensPath) {
  const uint8_t expected[256] = {
      123, 121, 119, 117, 115, 114, 112, 110, 108, 106, 104, 103, 101, 99,  97,  96,  94,  92,  91,
      89,  87,  86,  84,  82,  81,  79,  78,  76,  75,  73,  72,  70,  69,  67,  66,  64,  63,  62,
      60,  59,  58,  56,  55,  54,  52,  51,  50,  49,  48,  46,  45,  44,  43,  42,  41,  39,  38,
      37,  36,  35,  34,  33,  32,  31,  30,  29,  28,  27,  26,  26,  25,  24,  23,  22,  21,  21,
      20,  19,  18,  17,  17,  16,  15,  15,  14,  13,  13,  12,  12,  11,  10,  10,  9,   9,   8,
      8,   7,   7,   6,   6,   5,   5,   5,   4,   4,   4,   3,   3,   3,   2,   2,   2,   2,   1,
      1,   1,   1,   1,   1,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
      0,   0,   1,   1,   1,   1,   1,   1,   2,   2,   2,   2,   3,   3,   3,   3,   4,   4,   4,
      5,   5,   6,   6,   7,   7,   7,   8,   8,   9,   9,   10,  11,  11,  12,  12,  13,  14,  14,
      15,  16,  16,  17,  18,  19,  19,  20,  21,  22,  23,  23,  24,  25,  26,  27,  28,  29,  30,
      31,  32,  33,  34,  35,  36,  37,  38,  39,  40,  41,  42,  43,  44,  46,  47,  48,  49,  51,
      52,  53,  54,  56,  57,  58,  60,  61,  62,  64,  65,  67,  68,  69,  71,  72,  74,  75,  77,
      78,  80,  82,  83,  85,  86,  88,  90,  91,  93,  95,  96,  98,  100, 102, 103, 105, 107, 109,
      111, 113, 114, 116, 118, 120, 122, 124, 126,
  };
  EXPECT_TRUE(Committed("wave.bin") == Bytes(std::begin(expected), std::end(expected)));
}

}  // namespace
