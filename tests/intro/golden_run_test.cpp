// SPDX-License-Identifier: GPL-2.0-or-later
// One golden run: the hash of every frame of a frame-pace run (300 lens
// frames) and of its music, kept in golden_show.tsv beside this file, so any
// change to what the show draws or plays shows up as a reviewed diff.
// On a mismatch, the first differing frame and the reference renderer's
// picture of it go to golden-mismatch/ in the directory the test started in.
// INTRO_UPDATE_GOLDEN=1 rewrites the file from the current build.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "golden_evidence.h"
#include "host/capture/capture.h"
#include "pc/host_hooks.h"
#include "reference_show.h"
#include "run_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLensFrames = 300;

uint64_t Fnv1a(const std::vector<uint8_t>& bytes, uint64_t hash = 14'695'981'039'346'656'037u) {
  for (uint8_t b : bytes) hash = (hash ^ b) * 1'099'511'628'211u;
  return hash;
}

std::string Hex(uint64_t v) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return text;
}

using GoldenRunTest = RunFixture;

TEST_F(GoldenRunTest, FramesAndMusicMatchTheGoldenFile) {
  const std::string wav = dir_.string() + ".wav";
  std::remove(wav.c_str());
  PrepareMachine(pc::Pace::kFrame, kLensFrames);
  host::CaptureOptions capture;
  capture.wav_path = wav;
  ASSERT_TRUE(host::StartCapture(capture));
  RunToTheEnd();
  ASSERT_TRUE(host::FinishCapture());

  std::ostringstream actual;
  for (size_t i = 0; i < Frames().size(); ++i) {
    const RecordedFrame& f = Frames()[i];
    char ms[32];
    std::snprintf(ms, sizeof ms, "%.3f", static_cast<double>(f.time) / 1e9);
    actual << i << '\t' << ms << '\t' << (f.mode == 0x13 ? 13 : 3) << '\t'
           << Hex(Fnv1a(f.dac, Fnv1a(f.memory))) << '\n';
  }
  std::ifstream wav_in(wav, std::ios::binary);
  const std::vector<uint8_t> wav_bytes{std::istreambuf_iterator<char>(wav_in), {}};
  actual << "music.wav\t" << wav_bytes.size() << '\t' << Hex(Fnv1a(wav_bytes)) << '\n';
  std::remove(wav.c_str());

  const std::string golden_path = GOLDEN_DIR "/golden_show.tsv";
  if (const char* update = std::getenv("INTRO_UPDATE_GOLDEN"); update && *update == '1') {
    std::ofstream(golden_path) << actual.str();
    GTEST_SKIP() << "rewrote " << golden_path;
  }
  std::ifstream golden_in(golden_path);
  ASSERT_TRUE(golden_in) << golden_path << " is missing; run with INTRO_UPDATE_GOLDEN=1";
  std::vector<std::string> expected_lines, actual_lines;
  for (std::string line; std::getline(golden_in, line);) expected_lines.push_back(line);
  std::istringstream actual_in(actual.str());
  for (std::string line; std::getline(actual_in, line);) actual_lines.push_back(line);
  EXPECT_EQ(actual_lines.size(), expected_lines.size());
  int shown = 0;
  for (size_t i = 0; i < std::min(actual_lines.size(), expected_lines.size()) && shown < 5; ++i) {
    if (actual_lines[i] != expected_lines[i]) {
      ADD_FAILURE() << "golden line " << i << ": expected " << expected_lines[i] << ", got "
                    << actual_lines[i];
      ++shown;
    }
  }
  const size_t differs = FirstDifferingFrame(expected_lines, actual_lines);
  if (differs != kNoFrameDiffers && differs < Frames().size()) {
    RecordedFrame reference;
    bool have_reference = false;
    size_t index = 0;
    RenderReferenceShow(kLensFrames, [&](const RecordedFrame& frame) {
      if (index++ == differs) reference = frame, have_reference = true;
    });
    const fs::path evidence_dir = old_dir_ / "golden-mismatch";
    const std::vector<fs::path> written = WriteFrameEvidence(
        evidence_dir, differs, Frames()[differs], have_reference ? &reference : nullptr);
    ADD_FAILURE() << "first differing frame " << differs << ": "
                  << (written.empty() ? "could not write its pictures to "
                                      : "its pictures (actual, reference) are in ")
                  << evidence_dir.string();
  }
}

TEST(GoldenEvidenceTest, FindsTheFirstFrameThatDiffersOrIsMissing) {
  const std::vector<std::string> golden = {"0\t0.2\t13\taa", "1\t1.2\t13\tbb", "2\t5.0\t3\tcc",
                                           "music.wav\t44\tdd"};
  struct Case {
    const char* what;
    std::vector<std::string> actual;
    size_t first;
  };
  const Case cases[] = {
      {"the same", golden, kNoFrameDiffers},
      {"only the music", {golden[0], golden[1], golden[2], "music.wav\t44\tee"}, kNoFrameDiffers},
      {"a hash", {golden[0], "1\t1.2\t13\tzz", golden[2], golden[3]}, 1},
      {"a time", {"0\t0.3\t13\taa", golden[1], golden[2], golden[3]}, 0},
      {"a frame short", {golden[0], golden[1], golden[3]}, 2},
      {"a frame more", {golden[0], golden[1], golden[2], "3\t6.0\t3\tff", golden[3]}, 3},
  };
  for (const Case& c : cases) EXPECT_EQ(FirstDifferingFrame(golden, c.actual), c.first) << c.what;
}

// Width and height from a PNG's header chunk.
std::pair<uint32_t, uint32_t> PngSize(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> head(24);
  in.read(reinterpret_cast<char*>(head.data()), 24);
  const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (!in || !std::equal(signature, signature + 8, head.begin())) return {0, 0};
  auto be32 = [&](size_t at) {
    return uint32_t{head[at]} << 24 | uint32_t{head[at + 1]} << 16 | uint32_t{head[at + 2]} << 8 |
           head[at + 3];
  };
  return {be32(16), be32(20)};
}

TEST(GoldenEvidenceTest, WritesTheActualAndTheReferenceFrameAsPictures) {
  const fs::path dir =
      fs::temp_directory_path() / ("golden_evidence_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  const RecordedFrame graphics{0x13, 0, std::vector<uint8_t>(64'000, 1),
                               std::vector<uint8_t>(768, 63)};
  const RecordedFrame text{0x03, 0, std::vector<uint8_t>(4'000, 0x41),
                           std::vector<uint8_t>(768, 20)};
  struct Case {
    const char* what;
    const RecordedFrame& actual;
    const RecordedFrame* reference;
    std::vector<std::string> files;
    uint32_t width, height;
  };
  const Case cases[] = {
      {"graphics",
       graphics,
       &graphics,
       {"frame-000007-actual.png", "frame-000007-reference.png"},
       320,
       200},
      {"text", text, &text, {"frame-000007-actual.png", "frame-000007-reference.png"}, 720, 400},
      {"no reference", graphics, nullptr, {"frame-000007-actual.png"}, 320, 200},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir);
    const std::vector<fs::path> written = WriteFrameEvidence(dir / "sub", 7, c.actual, c.reference);
    ASSERT_EQ(written.size(), c.files.size()) << c.what;
    for (size_t i = 0; i < written.size(); ++i) {
      EXPECT_EQ(written[i], dir / "sub" / c.files[i]) << c.what;
      EXPECT_EQ(PngSize(written[i]), std::make_pair(c.width, c.height)) << c.what;
    }
  }
  fs::remove_all(dir);
  ASSERT_TRUE(std::ofstream(dir.string()));  // a file where the folder should go
  EXPECT_TRUE(WriteFrameEvidence(dir / "sub", 7, graphics, nullptr).empty());
  fs::remove(dir);
}

}  // namespace
