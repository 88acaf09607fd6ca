// SPDX-License-Identifier: GPL-2.0-or-later
// Reads wave.txt into the 256 bytes of the lens path.
#include "wave_table.h"

#include <cctype>
#include <string>

namespace art {

bool ParseWaveTable(std::string_view text, std::vector<uint8_t>* table, SourceError* error) {
  constexpr int kByteMax = 255;
  table->clear();
  int line = 1;
  size_t i = 0;
  while (i < text.size()) {
    char ch = text[i];
    if (ch == '\n') {
      ++line;
      ++i;
    } else if (ch == '#') {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (ch == ' ' || ch == '\t' || ch == '\r' || ch == ',') {
      ++i;
    } else if (std::isdigit(static_cast<unsigned char>(ch))) {
      int value = 0;
      while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        value = value * 10 + (text[i] - '0');
        if (value > kByteMax) {
          *error = {line, "value above 255"};
          return false;
        }
        ++i;
      }
      if (table->size() == kWaveTableEntries) {
        *error = {line, "more than 256 values"};
        return false;
      }
      table->push_back(static_cast<uint8_t>(value));
    } else {
      *error = {line, std::string("unexpected character '") + ch + "'"};
      return false;
    }
  }
  if (table->size() != kWaveTableEntries) {
    *error = {0, std::to_string(table->size()) + " values, need 256"};
    return false;
  }
  return true;
}

}  // namespace art
