// One golden run: the hash of every frame of a frame-pace run (300 lens
// frames) and of its music, kept in golden_show.tsv beside this file, so any
// change to what the show draws or plays shows up as a reviewed diff.
// INTRO_UPDATE_GOLDEN=1 rewrites the file from the current build.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/core/capture.h"
#include "pc/host_hooks.h"
#include "run_fixture.h"

namespace {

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
  PrepareMachine(pc::Pace::kFrame, 300);
  host::CaptureOptions capture;
  capture.wav_path = wav;
  ASSERT_TRUE(host::StartCapture(capture));
  RunToTheEnd();
  host::FinishCapture();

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
}

}  // namespace
