// SPDX-License-Identifier: GPL-2.0-or-later
// The frame recorder on a scratch directory.
#include "host/record/recorder.h"

#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/picture/text_screen.h"
#include "png_reader.h"
#include "support/file_contents.h"

namespace {

namespace fs = std::filesystem;

class Recorder : public ::testing::Test {
 protected:
  Recorder() {
    std::string pattern = (fs::temp_directory_path() / "recorder_test_XXXXXX").string();
    root_ = mkdtemp(pattern.data());
  }
  ~Recorder() override {
    host::RecorderClose();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  static std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path root_;
};

// A mode-13h frame whose palette and pixels use every index and DAC value.
struct Screens {
  Screens() : display(pc::kDisplayBytes), text(pc::kTextBytes), dac(pc::kDacBytes) {
    for (size_t i = 0; i < display.size(); ++i) display[i] = static_cast<uint8_t>(i + i / 320);
    for (size_t i = 0; i < text.size(); ++i)
      text[i] = static_cast<uint8_t>(i % 2 ? 0x1F : 'A' + i % 26);
    for (size_t i = 0; i < dac.size(); ++i) dac[i] = static_cast<uint8_t>((i * 11) % 64);
  }
  pc::FrameView Frame(pc::EmuTime time, uint8_t mode) const {
    return pc::FrameView{time, mode, display.data(), text.data(), dac.data()};
  }
  std::vector<uint8_t> display, text, dac;
};

TEST_F(Recorder, RecordsBothModesWithTheirIndex) {
  const fs::path dir = root_ / "new" / "frames";  // created with its parent
  ASSERT_TRUE(host::RecorderOpen(dir.string()));
  const Screens s;
  host::RecorderAddFrame(s.Frame(12'345'678'901, pc::kModeGraphics13h));
  host::RecorderAddFrame(s.Frame(0, pc::kModeText03h));
  host::RecorderAddFrame(s.Frame(1'000'000'000'499'999, pc::kModeGraphics13h));
  host::RecorderClose();

  EXPECT_EQ(ReadText(dir / "frames.tsv"), "0\t12.346\t13\n1\t0.000\t3\n2\t1000000.000\t13\n");

  DecodedPng graphics;
  ASSERT_TRUE(DecodePng(test_support::FileBytes(dir / "000000.png"), &graphics));
  EXPECT_EQ(graphics.width, 320u);
  EXPECT_EQ(graphics.height, 200u);
  EXPECT_EQ(graphics.bit_depth, 8);
  EXPECT_EQ(graphics.colour_type, PNG_COLOR_TYPE_PALETTE);
  ASSERT_EQ(graphics.palette.size(), pc::kDacBytes);
  for (size_t i = 0; i < pc::kDacBytes; ++i) {
    ASSERT_EQ(graphics.palette[i], (s.dac[i] << 2) | (s.dac[i] >> 4)) << "component " << i;
  }
  EXPECT_EQ(graphics.pixels, s.display);
  EXPECT_FALSE(fs::exists(dir / "000000.vram"));

  DecodedPng text;
  ASSERT_TRUE(DecodePng(test_support::FileBytes(dir / "000001.png"), &text));
  EXPECT_EQ(text.width, 720u);
  EXPECT_EQ(text.height, 400u);
  EXPECT_EQ(text.colour_type, PNG_COLOR_TYPE_RGB);
  std::vector<uint32_t> rgb(host::kTextScreenPixels);
  host::RenderTextScreen(s.text.data(), s.dac.data(), rgb.data(), nullptr);
  std::vector<uint8_t> want;
  for (uint32_t p : rgb) want.insert(want.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
  EXPECT_EQ(text.pixels, want);
  EXPECT_EQ(test_support::FileBytes(dir / "000001.vram"), s.text);

  EXPECT_TRUE(fs::exists(dir / "000002.png"));
}

// Nothing of the user's is touched: not a file, not a link, not a full directory.
TEST_F(Recorder, RefusesWhatIsNotAnEmptyDirectory) {
  const fs::path full = root_ / "full", file = root_ / "file", link = root_ / "link";
  fs::create_directory(full);
  std::ofstream(full / "keep.txt") << "mine";
  std::ofstream(file) << "mine";
  fs::create_directory(root_ / "empty");
  fs::create_directory_symlink(root_ / "empty", link);

  for (const fs::path& p : {full, file, link, link / "", root_ / "file" / "sub"}) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(host::RecorderOpen(p.string())) << p;
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
  }
  EXPECT_EQ(ReadText(full / "keep.txt"), "mine");
  EXPECT_EQ(ReadText(file), "mine");
  EXPECT_FALSE(fs::exists(full / "frames.tsv"));
  EXPECT_TRUE(fs::is_empty(root_ / "empty"));

  EXPECT_TRUE(host::RecorderOpen((root_ / "empty").string()));  // an empty one will do
}

TEST_F(Recorder, AWriteFailureIsReportedOnceAndStopsTheRecording) {
  const fs::path dir = root_ / "gone";
  ASSERT_TRUE(host::RecorderOpen(dir.string()));
  const Screens s;
  host::RecorderAddFrame(s.Frame(0, pc::kModeGraphics13h));
  fs::remove_all(fs::path(host::RecorderFilePath("frames.tsv")).parent_path());  // where it writes
  testing::internal::CaptureStderr();
  for (int i = 1; i < 4; ++i) host::RecorderAddFrame(s.Frame(i, pc::kModeText03h));
  host::RecorderClose();
  const std::string message = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
  EXPECT_NE(message.find("000001.png"), std::string::npos) << message;
  host::RecorderAddFrame(s.Frame(9, pc::kModeText03h));  // closed: nothing happens
  EXPECT_TRUE(host::RecorderClose());                    // and it is not open
}

// A start that fails after the recorder opened takes it all away again:
// the directories it made, frames.tsv; an empty directory that was there stays.
TEST_F(Recorder, AbandoningTakesAwayWhatTheOpenMade) {
  ASSERT_TRUE(host::RecorderOpen((root_ / "made" / "deeper" / "rec").string()));
  host::RecorderAbandon();
  EXPECT_FALSE(fs::exists(root_ / "made"));

  fs::create_directory(root_ / "there");
  ASSERT_TRUE(host::RecorderOpen((root_ / "there").string()));
  host::RecorderAbandon();
  EXPECT_TRUE(fs::is_directory(root_ / "there"));
  EXPECT_TRUE(fs::is_empty(root_ / "there"));
}

int g_failures_told = 0;
void CountFailure() {
  ++g_failures_told;
}

// Past the file size limit (a full disk) the frame that hit it is removed
// and the recording stops, telling its owner once: every line of frames.tsv
// has its pictures and every picture its line.
struct FullDiskCase {
  const char* name;
  rlim_t limit_bytes;
  int graphics_frames_first;  // then one text frame
  const char* failing_file;
  bool failing_file_removed;  // a picture is; the index is cut back to its whole lines
};

class RecorderFullDisk : public Recorder, public testing::WithParamInterface<FullDiskCase> {
 protected:
  // In a child: the exit code is 1 when RecorderClose saw the failure, plus
  // 10 for each failure told.
  int RecordUnderFileSizeLimit(const fs::path& dir, const FullDiskCase& c) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit = {c.limit_bytes, c.limit_bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
    if (!host::RecorderOpen(dir.string(), CountFailure)) return 99;
    const Screens s;
    for (int i = 0; i < c.graphics_frames_first; ++i)
      host::RecorderAddFrame(s.Frame(i, pc::kModeGraphics13h));
    host::RecorderAddFrame(s.Frame(c.graphics_frames_first, pc::kModeText03h));
    return (host::RecorderClose() ? 0 : 1) + 10 * g_failures_told;
  }
};

TEST_P(RecorderFullDisk, LeavesAnIndexThatMatchesThePictures) {
  const FullDiskCase& c = GetParam();
  const fs::path dir = root_ / "rec";
  EXPECT_EXIT(_exit(RecordUnderFileSizeLimit(dir, c)), testing::ExitedWithCode(11),
              "^vitreous: --record: cannot write " + (dir / c.failing_file).string() +
                  ": File too large; recording stopped\n$");
  std::vector<std::string> lines;
  std::istringstream index(ReadText(dir / "frames.tsv"));
  for (std::string line; std::getline(index, line);) lines.push_back(line);
  EXPECT_TRUE(ReadText(dir / "frames.tsv").empty() || ReadText(dir / "frames.tsv").back() == '\n');
  size_t pictures = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".png") continue;
    ++pictures;
    EXPECT_GT(fs::file_size(entry.path()), 0u) << entry.path();
  }
  EXPECT_EQ(pictures, lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "%06zu.png", i);
    EXPECT_TRUE(fs::exists(dir / name)) << name;
    EXPECT_EQ(lines[i].substr(0, lines[i].find('\t')), std::to_string(i));
  }
  EXPECT_EQ(fs::exists(dir / c.failing_file), !c.failing_file_removed);
}

// Under the limit each mode-13h picture of Screens fits and the text one
// does not; a thousand index lines do not either.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecorderFullDisk,
    testing::Values(FullDiskCase{"text_picture", 12'000, 3, "000003.png", true},
                    FullDiskCase{"index", 12'000, 1'000, "frames.tsv", false}),
    [](const testing::TestParamInfo<FullDiskCase>& info) { return std::string(info.param.name); });

}  // namespace
