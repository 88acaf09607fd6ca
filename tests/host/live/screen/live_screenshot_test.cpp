// SPDX-License-Identifier: GPL-2.0-or-later
// Ctrl+F5's screenshot: the next free name, never over a file, and a
// failure that names the file and its cause.
#include "host/live/screen/live_screenshot.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "host/live/screen/numbered_name.h"
#include "random_frame.h"
#include "support/file_contents.h"

namespace fs = std::filesystem;

namespace host {
namespace {

// Big-endian 32 bits at `at` of a PNG: the IHDR's width at 16, height at 20.
uint32_t Be32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
  return v;
}

class ScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_dir_ = fs::current_path();
    dir_ = fs::temp_directory_path() /
           ("intro_shot_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_dir_);
    fs::remove_all(dir_);
  }
  std::vector<std::string> Left() const {
    std::vector<std::string> names;
    if (!fs::exists(dir_)) return names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path dir_, old_dir_;
};

TEST_F(ScreenshotTest, TakesTheNextFreeNameAndLeavesTheUsersFile) {
  std::ofstream(dir_ / "intro-000.png") << "mine";
  const ScreenshotOutcome shot = SaveScreenshot(*RandomFrame(pc::kModeGraphics13h, 1), false);
  ASSERT_TRUE(shot.written) << shot.failure;
  EXPECT_EQ(shot.name, "intro-001.png");
  EXPECT_EQ(test_support::FileText(dir_ / "intro-000.png"), "mine");
  const std::string png = test_support::FileText(dir_ / "intro-001.png");
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  EXPECT_EQ(Be32(png, 16), uint32_t{kScreenshotWidthPixels});
  EXPECT_EQ(Be32(png, 20), uint32_t{kScreenshotHeightPixels});
}

// Alt+F5's videos take their names from the same search: whatever is
// there, a dangling link or a directory too, is passed over; none is left
// when all are taken.
TEST_F(ScreenshotTest, TheFreeNumberedNamePassesOverAnythingThere) {
  EXPECT_EQ(FirstFreeNumberedName("avi"), "intro-000.avi");
  fs::create_symlink(dir_ / "gone", dir_ / "intro-000.avi");
  fs::create_directory(dir_ / "intro-001.avi");
  std::ofstream(dir_ / "intro-003.avi") << "mine";
  EXPECT_EQ(FirstFreeNumberedName("avi"), "intro-002.avi");
  EXPECT_EQ(FirstFreeNumberedName("png"), "intro-000.png");
  for (int n = 0; n < kNumberedNames; ++n) std::ofstream(dir_ / NumberedName(n, "avi"));
  EXPECT_EQ(FirstFreeNumberedName("avi"), "");
}

// Each failure names the file and the cause, and leaves no file behind.
TEST_F(ScreenshotTest, AFailureNamesTheFileAndItsCause) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& dir)> arrange;
    std::function<void()> undo;
    std::string failure;
    std::vector<std::string> left;
  };
  std::vector<std::string> every_name;
  for (int n = 0; n < kNumberedNames; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "intro-%03d.png", n);
    every_name.push_back(name);
  }
  rlimit saved_limit{};
  ::getrlimit(RLIMIT_FSIZE, &saved_limit);
  const Case cases[] = {
      {"a file size limit (a full disk)",
       [&](const fs::path&) {
         std::signal(SIGXFSZ, SIG_IGN);  // as the program has it: a failed write, not a kill
         rlimit small = saved_limit;
         small.rlim_cur = 1'000;
         ::setrlimit(RLIMIT_FSIZE, &small);
       },
       [&] {
         ::setrlimit(RLIMIT_FSIZE, &saved_limit);
         std::signal(SIGXFSZ, SIG_DFL);
       },
       "cannot write intro-000.png: File too large",
       {}},
      {"the current directory removed",
       [](const fs::path& dir) { fs::remove_all(dir); },
       [] {},
       "cannot create intro-000.png: No such file or directory",
       {}},
      {"every name taken",
       [&](const fs::path& dir) {
         for (const std::string& name : every_name) std::ofstream(dir / name) << "mine";
       },
       [] {},
       "cannot create intro-999.png: every name from intro-000.png to intro-999.png is taken",
       every_name},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    c.arrange(dir_);
    const ScreenshotOutcome shot = SaveScreenshot(*RandomFrame(pc::kModeText03h, 2), true);
    c.undo();
    EXPECT_FALSE(shot.written);
    EXPECT_EQ(shot.failure, c.failure);
    EXPECT_EQ(Left(), c.left);
    fs::current_path(old_dir_);
    fs::remove_all(dir_);
  }
}

}  // namespace
}  // namespace host
