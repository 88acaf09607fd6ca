// SPDX-License-Identifier: GPL-2.0-or-later
// make_resources OUTDIR [--source DIR] [--preview DIR]
// Builds the title, the strips, the palette, the end screen and the lens path
// from art.txt, endscreen.txt and wave.txt (in DIR, by default the program's
// resource folder) and writes the seven files the program embeds into OUTDIR.
// With --preview it also writes PNG views of every picture.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "art_source.h"
#include "end_screen.h"
#include "intro/resources.h"
#include "lzss/lzss_encoder.h"
#include "palette_builder.h"
#include "preview_png.h"
#include "strip_picture.h"
#include "title_picture.h"
#include "wave_table.h"

namespace {

constexpr size_t kTitlePackedBytes = intro::kTitlePackedSize;
constexpr size_t kStrip1PackedBytes = intro::kStrip1PackedSize;
constexpr int kPreviewScale = 3;
constexpr char kPreviewFont[] = "/usr/share/fonts/opentype/unifont/unifont.otf";

bool ReadText(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  *text = all.str();
  return true;
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "make_resources: %s\n", message.c_str());
  return 1;
}

std::string Where(const std::string& file, const art::SourceError& error) {
  return file + (error.line > 0 ? ":" + std::to_string(error.line) : "") + ": " + error.message;
}

// Packs a picture into exactly `size` bytes, or explains why it cannot.
bool PackPicture(const char* name, const art::ColumnImage& picture, size_t size,
                 std::vector<uint8_t>* packed, std::string* error) {
  *packed = lzss_tool::PackExact(picture.pixels, size);
  if (packed->empty()) {
    size_t best = lzss_tool::PackBest(picture.pixels).size();
    *error = std::string(name) + " packs into " + std::to_string(best) + " bytes, more than " +
             std::to_string(size);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out_dir;
  std::string source_dir = RESOURCE_SOURCE_DIR;
  std::string preview_dir;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if ((arg == "--source" || arg == "--preview") && i + 1 < argc) {
      (arg == "--source" ? source_dir : preview_dir) = argv[++i];
    } else if (out_dir.empty() && !arg.starts_with("--")) {
      out_dir = arg;
    } else {
      out_dir.clear();
      break;
    }
  }
  if (out_dir.empty()) {
    std::fprintf(stderr, "usage: make_resources OUTDIR [--source DIR] [--preview DIR]\n");
    return 2;
  }

  std::string art_text, screen_text, wave_text;
  if (!ReadText(source_dir + "/art.txt", &art_text) ||
      !ReadText(source_dir + "/endscreen.txt", &screen_text) ||
      !ReadText(source_dir + "/wave.txt", &wave_text))
    return Fail("cannot read the sources in " + source_dir);

  art::SourceError source_error;
  art::ArtSource source;
  if (!art::ParseArtSource(art_text, &source, &source_error))
    return Fail(Where("art.txt", source_error));
  std::vector<uint8_t> end_screen;
  if (!art::BuildEndScreen(screen_text, &end_screen, &source_error))
    return Fail(Where("endscreen.txt", source_error));
  std::vector<uint8_t> wave;
  if (!art::ParseWaveTable(wave_text, &wave, &source_error))
    return Fail(Where("wave.txt", source_error));

  std::string error;
  art::Palette palette = art::BuildPalette(source);
  art::ColumnImage title(art::kTitleRows);
  if (!art::BuildTitle(source, &title, &error)) return Fail(error);
  std::vector<art::ColumnImage> strips;
  for (int s = 0; s < art::kStripCount; ++s) {
    strips.emplace_back(art::kStripRows);
    if (!art::BuildStrip(source, s, &strips.back(), &error)) return Fail(error);
  }

  if (!preview_dir.empty()) {
    const std::string p = preview_dir + "/";
    if (!art::WritePicturePng(p + "title.png", title, palette, kPreviewScale) ||
        !art::WritePicturePng(p + "line2.png", strips[0], palette, kPreviewScale) ||
        !art::WritePicturePng(p + "line3.png", strips[1], palette, kPreviewScale) ||
        !art::WritePicturePng(p + "line4.png", strips[2], palette, kPreviewScale) ||
        !art::WriteTextScreenPng(p + "endscreen.png", end_screen, art::kEndScreenRows,
                                 kPreviewFont))
      return Fail("cannot write the previews into " + preview_dir);
    std::printf("title best packing %zu of %zu bytes; line2 %zu of %zu\n",
                lzss_tool::PackBest(title.pixels).size(), kTitlePackedBytes,
                lzss_tool::PackBest(strips[0].pixels).size(), kStrip1PackedBytes);
  }

  std::vector<uint8_t> title_packed, strip1_packed;
  if (!PackPicture("title", title, kTitlePackedBytes, &title_packed, &error) ||
      !PackPicture("line2", strips[0], kStrip1PackedBytes, &strip1_packed, &error))
    return Fail(error);

  const std::string dir = out_dir + "/";
  if (!WriteBytes(dir + "title.lzs", title_packed) ||
      !WriteBytes(dir + "dorl.pal", art::PaletteBytes(palette)) ||
      !WriteBytes(dir + "line2.lzs", strip1_packed) ||
      !WriteBytes(dir + "line3.pix", strips[1].pixels) ||
      !WriteBytes(dir + "line4.pix", strips[2].pixels) ||
      !WriteBytes(dir + "endscreen.bin", end_screen) || !WriteBytes(dir + "wave.bin", wave))
    return Fail("cannot write into " + out_dir);

  return 0;
}
