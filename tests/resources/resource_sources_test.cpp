// SPDX-License-Identifier: GPL-2.0-or-later
// The readers of the resource sources turn away what would break the rules of
// the screen or the tables, and say where.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "art_source.h"
#include "end_screen.h"
#include "strip_picture.h"
#include "title_picture.h"
#include "wave_table.h"

namespace {

// A legend and two grids of 24 rows, with one art row and one colour row to choose.
std::string Screen(const std::string& legend, const std::string& art_row,
                   const std::string& colour_row, int rows = 24) {
  std::string text = legend + "default W\nart\n" + art_row + "\n";
  for (int r = 1; r < rows; ++r) text += "\n";
  text += "end\ncolours\n" + colour_row + "\n";
  for (int r = 1; r < rows; ++r) text += "\n";
  return text + "end\n";
}

const std::string kLegend = "colour W 0F white\ncolour c 30 black on cyan\n";

TEST(EndScreenSource, BuildsCellsFromArtAndLegend) {
  std::vector<uint8_t> cells;
  art::SourceError error;
  ASSERT_TRUE(art::BuildEndScreen(Screen(kLegend, "A\u2588\u2592", " c"), &cells, &error))
      << error.message;
  ASSERT_EQ(cells.size(), 3'860u);
  const std::vector<uint8_t> first = {'A', 0x0F, 0xDB, 0x30, 0xB1, 0x0F, ' ', 0x0F};
  EXPECT_EQ(std::vector<uint8_t>(cells.begin(), cells.begin() + 8), first);
  for (size_t i = 3'840; i < cells.size(); i += 2) {
    EXPECT_EQ(cells[i], 0x20);
    EXPECT_EQ(cells[i + 1], 0x0F);
  }
}

TEST(EndScreenSource, RejectsWhatTheScreenMayNotShow) {
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"blinking attribute", Screen(kLegend + "colour b 8F\n", "", "")},
      {"blue background", Screen(kLegend + "colour b 1F\n", "", "")},
      {"red background", Screen(kLegend + "colour b 4F\n", "", "")},
      {"character outside the art's set", Screen(kLegend, "\u00e9", "")},
      {"colour letter not in the legend", Screen(kLegend, "", "x")},
      {"row wider than 80", Screen(kLegend, std::string(81, 'a'), "")},
      {"23 rows", Screen(kLegend, "", "", 23)},
      {"broken UTF-8", Screen(kLegend, "\xe2\x96", "")},
      {"no default", "colour W 0F\nart\nend\n"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> cells;
    art::SourceError error;
    EXPECT_FALSE(art::BuildEndScreen(c.text, &cells, &error)) << c.what;
    EXPECT_FALSE(error.message.empty()) << c.what;
  }
}

TEST(WaveTableSource, NeedsExactly256Bytes) {
  std::string numbers;
  for (int i = 0; i < 256; ++i) numbers += std::to_string(i) + (i % 16 == 15 ? "\n" : ", ");
  std::vector<uint8_t> table;
  art::SourceError error;
  ASSERT_TRUE(art::ParseWaveTable("# path\n" + numbers, &table, &error)) << error.message;
  ASSERT_EQ(table.size(), 256u);
  EXPECT_EQ(table[0], 0);
  EXPECT_EQ(table[255], 255);

  const std::pair<const char*, std::string> bad[] = {
      {"255 values", numbers.substr(0, numbers.rfind("255"))},
      {"257 values", numbers + "1"},
      {"a value of 256", "256, " + numbers.substr(numbers.find(' ') + 1)},
      {"a minus sign", "-1, " + numbers.substr(numbers.find(' ') + 1)},
  };
  for (const auto& [what, text] : bad) {
    EXPECT_FALSE(art::ParseWaveTable(text, &table, &error)) << what;
  }
}

TEST(ArtSource, RejectsBadColoursAndMissingSettings) {
  const std::string good =
      "title_font f.ttf\nstrip_font f.ttf\ntitle T\ntitle_ink 0 1 2 3\n"
      "title_highlight 63 63 63\ntitle_shadow 0 0 9\n"
      "strip1 a\nstrip1_ink 0 1 1 1\nstrip2 b\nstrip2_ink 0 1 1 1\n"
      "strip3 c\nstrip3_ink 0 1 1 1\n";
  art::ArtSource source;
  art::SourceError error;
  ASSERT_TRUE(art::ParseArtSource(good, &source, &error)) << error.message;
  EXPECT_EQ(source.strip_text[2], "c");

  const std::pair<const char*, std::string> bad[] = {
      {"component above 63", good + "title_ink 0.5 64 0 0\n"},
      {"keys out of order", good + "title_ink 0 9 9 9\n"},
      {"unknown setting", good + "strip4 d\n"},
      {"missing strip3", good.substr(0, good.find("strip3"))},
  };
  for (const auto& [what, text] : bad) {
    EXPECT_FALSE(art::ParseArtSource(text, &source, &error)) << what;
  }
}

TEST(ArtSource, FontsThatCannotBeLoadedOrCannotFitAreReported) {
  art::ArtSource source;
  source.title_font = source.strip_font = "/nonexistent/font.ttf";
  source.title_text = "VITREOUS";
  source.strip_text = {"a", "b", "c"};
  std::string error;
  art::ColumnImage picture(art::kTitleRows);
  EXPECT_FALSE(art::BuildTitle(source, &picture, &error));
  EXPECT_NE(error.find("font"), std::string::npos) << error;
  error.clear();
  EXPECT_FALSE(art::BuildStrip(source, 0, &picture, &error));
  EXPECT_NE(error.find("font"), std::string::npos) << error;

  source.strip_font = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  source.strip_text[1] = std::string(200, 'W');
  EXPECT_FALSE(art::BuildStrip(source, 1, &picture, &error));
  EXPECT_NE(error.find("does not fit"), std::string::npos) << error;
}

}  // namespace
