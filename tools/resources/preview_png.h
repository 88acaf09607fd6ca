// SPDX-License-Identifier: GPL-2.0-or-later
// Debug views of the resources as PNG files, for looking at the art; and the
// desktop icon.
#pragma once

#include <string>
#include <vector>

#include "picture_types.h"

namespace art {

// A square of side × side pixels of the picture from (column, row), each
// pixel scale × scale, with the background colour and whatever lies outside
// the picture transparent.
bool WriteIconPng(const std::string& path, const ColumnImage& picture, const Palette& palette,
                  uint8_t background, int column, int row, int side, int scale);

// The picture through the palette, each pixel scale × scale.
bool WritePicturePng(const std::string& path, const ColumnImage& picture, const Palette& palette,
                     int scale);

// The end screen's rows as the text mode shows them, glyphs from font_path.
bool WriteTextScreenPng(const std::string& path, const std::vector<uint8_t>& cells, int rows,
                        const std::string& font_path);

}  // namespace art
