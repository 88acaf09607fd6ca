// SPDX-License-Identifier: GPL-2.0-or-later
// Reads art.txt: the words, fonts and colour keys of the pictures.
#include "art_source.h"

#include <cmath>
#include <sstream>

namespace art {
namespace {

std::string Trim(std::string_view s) {
  size_t begin = s.find_first_not_of(" \t\r");
  if (begin == std::string_view::npos) return {};
  size_t end = s.find_last_not_of(" \t\r");
  return std::string(s.substr(begin, end - begin + 1));
}

bool ParseRgb(std::istringstream& in, Rgb* colour) {
  int r = -1, g = -1, b = -1;
  if (!(in >> r >> g >> b)) return false;
  auto in_range = [](int v) { return v >= 0 && v <= kDacComponentMax; };
  if (!in_range(r) || !in_range(g) || !in_range(b)) return false;
  std::string extra;
  if (in >> extra) return false;
  *colour = {r, g, b};
  return true;
}

bool ParseKey(const std::string& value, std::vector<ColourKey>* keys) {
  std::istringstream in(value);
  ColourKey key;
  if (!(in >> key.position) || key.position < 0.0f || key.position > 1.0f) return false;
  if (!keys->empty() && key.position <= keys->back().position) return false;
  if (!ParseRgb(in, &key.colour)) return false;
  keys->push_back(key);
  return true;
}

}  // namespace

bool ParseArtSource(std::string_view text, ArtSource* art, SourceError* error) {
  *art = ArtSource{};
  bool have_highlight = false;
  bool have_shadow = false;
  int line_number = 0;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string line = Trim(text.substr(pos, end - pos));
    pos = end + 1;
    ++line_number;
    if (line.empty() || line[0] == '#') continue;
    size_t split = line.find_first_of(" \t");
    std::string key = line.substr(0, split);
    std::string value = split == std::string::npos ? "" : Trim(line.substr(split));
    auto fail = [&](const std::string& message) {
      *error = {line_number, message};
      return false;
    };
    if (value.empty()) return fail("'" + key + "' needs a value");
    if (key == "title_font") {
      art->title_font = value;
    } else if (key == "strip_font") {
      art->strip_font = value;
    } else if (key == "title") {
      art->title_text = value;
    } else if (key == "title_ink") {
      if (!ParseKey(value, &art->title_ink)) return fail("bad gradient key: " + value);
    } else if (key == "title_glint") {
      std::istringstream in(value);
      std::array<int, 2> at{};
      std::string extra;
      if (!(in >> at[0] >> at[1]) || (in >> extra)) return fail("bad glint: " + value);
      art->title_glints.push_back(at);
    } else if (key == "title_highlight" || key == "title_shadow") {
      std::istringstream in(value);
      Rgb* colour = key == "title_highlight" ? &art->title_highlight : &art->title_shadow;
      if (!ParseRgb(in, colour)) return fail("bad colour: " + value);
      (key == "title_highlight" ? have_highlight : have_shadow) = true;
    } else if (key.size() >= 6 && key.starts_with("strip") && key[5] >= '1' &&
               key[5] < '1' + kStripCount) {
      int strip = key[5] - '1';
      std::string rest = key.substr(6);
      if (rest.empty()) {
        art->strip_text[static_cast<size_t>(strip)] = value;
      } else if (rest == "_ink") {
        if (!ParseKey(value, &art->strip_ink[static_cast<size_t>(strip)]))
          return fail("bad gradient key: " + value);
      } else {
        return fail("unknown setting '" + key + "'");
      }
    } else {
      return fail("unknown setting '" + key + "'");
    }
    if (end == text.size()) break;
  }
  auto missing = [&](const std::string& what) {
    *error = {0, "missing " + what};
    return false;
  };
  if (art->title_font.empty()) return missing("title_font");
  if (art->strip_font.empty()) return missing("strip_font");
  if (art->title_text.empty()) return missing("title");
  if (art->title_ink.empty()) return missing("title_ink");
  if (!have_highlight) return missing("title_highlight");
  if (!have_shadow) return missing("title_shadow");
  for (int s = 0; s < kStripCount; ++s) {
    std::string name = "strip" + std::to_string(s + 1);
    if (art->strip_text[static_cast<size_t>(s)].empty()) return missing(name);
    if (art->strip_ink[static_cast<size_t>(s)].empty()) return missing(name + "_ink");
  }
  return true;
}

Rgb SampleKeys(const std::vector<ColourKey>& keys, float t) {
  if (t <= keys.front().position) return keys.front().colour;
  for (size_t i = 1; i < keys.size(); ++i) {
    if (t <= keys[i].position) {
      const ColourKey& a = keys[i - 1];
      const ColourKey& b = keys[i];
      float f = (t - a.position) / (b.position - a.position);
      auto mix = [f](int x, int y) {
        return static_cast<int>(std::lround(static_cast<float>(x) + f * static_cast<float>(y - x)));
      };
      return {mix(a.colour.r, b.colour.r), mix(a.colour.g, b.colour.g),
              mix(a.colour.b, b.colour.b)};
    }
  }
  return keys.back().colour;
}

}  // namespace art
