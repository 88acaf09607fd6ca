// SPDX-License-Identifier: GPL-2.0-or-later
// The resources built into the program (made by tools/resources and
// tools/song from the sources in src/intro/resources/ and embedded by the
// build). Their sizes are stated here only; the build checks each embedded
// file against them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lens/lens_scene.h"
#include "video/screen_types.h"

namespace intro {

inline constexpr uint16_t kTitlePackedSize = 5'155;   // "TITLE.LZS"
inline constexpr uint16_t kPaletteSize = 768;         // "DORL.PAL"
inline constexpr uint16_t kStrip1PackedSize = 1'058;  // "LINE2.LZS"
inline constexpr uint16_t kStripPictureSize = 6'400;  // "LINE3.PIX", "LINE4.PIX"
inline constexpr uint16_t kTitlePictureSize = 19'200;
inline constexpr size_t kSongModuleSize = 20'019;
inline constexpr size_t kEndScreenSize = 3'860;
inline constexpr size_t kWaveTableSize = 256;

static_assert(kPaletteSize == sizeof(video::Palette));
static_assert(kStripPictureSize == sizeof(video::StripColumnImage));
static_assert(kTitlePictureSize == sizeof(video::TitleColumnImage));
static_assert(kEndScreenSize == sizeof(video::TextScreenImage));
static_assert(kWaveTableSize == sizeof(lens::LensPath));

extern const uint8_t kTitlePacked[kTitlePackedSize];
extern const uint8_t kPaletteData[kPaletteSize];
extern const uint8_t kStrip1Packed[kStrip1PackedSize];
extern const uint8_t kStrip2Picture[kStripPictureSize];
extern const uint8_t kStrip3Picture[kStripPictureSize];
extern const uint8_t SongModule[kSongModuleSize];
extern const uint8_t kEndScreen[kEndScreenSize];
extern const uint8_t WaveTable[kWaveTableSize];

}  // namespace intro
