// SPDX-License-Identifier: GPL-2.0-or-later
// Where the video encoder module is found: beside a build's program, in an
// installed tree wherever it was moved, and, for a hard link to the
// installed program placed elsewhere, where the build installs it; the
// folders named plainly when it is nowhere.
#include "host/video/encoder_location.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/file_contents.h"

namespace fs = std::filesystem;

namespace {

constexpr char kModule[] = "libintro_video_encoder.so";
constexpr char kRelative[] = "../libexec/vitreous";

class EncoderLocation : public ::testing::Test {
 protected:
  void SetUp() override {
    top_ = fs::temp_directory_path() / ("intro_encoder_" + std::to_string(::getpid()));
    fs::remove_all(top_);
  }
  void TearDown() override { fs::remove_all(top_); }
  std::string Put(const std::string& relative) {
    const fs::path file = top_ / relative;
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
    return file.string();
  }
  std::string At(const std::string& relative) const { return (top_ / relative).string(); }
  fs::path top_;
};

TEST_F(EncoderLocation, IsFoundWhereverTheProgramLeadsAndNamedNormalised) {
  Put("build/intro");
  Put(std::string("build/") + kModule);
  Put("moved/bin/intro");
  Put(std::string("moved/libexec/vitreous/") + kModule);
  Put("home/bin/intro");  // a hard link to the installed vitreous: its own path
  Put(std::string("usr/libexec/vitreous/") + kModule);
  const std::string installed = At("usr/libexec/vitreous");
  const struct {
    const char* program;
    std::string found;
  } cases[] = {
      {"build/intro", At("build/") + kModule},
      {"moved/bin/intro", At("moved/libexec/vitreous/") + kModule},
      {"home/bin/intro", At("usr/libexec/vitreous/") + kModule},
      {"usr/bin/intro", At("usr/libexec/vitreous/") + kModule},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    const std::vector<std::string> folders =
        host::EncoderModuleFolders(At(c.program), kRelative, installed + "/");
    EXPECT_EQ(host::FindEncoderModule(folders, kModule), c.found);
    for (const std::string& folder : folders) {
      EXPECT_EQ(folder.find(".."), std::string::npos) << folder;
      EXPECT_NE(folder.back(), '/') << folder;
    }
  }
  // The installed program itself: its relative folder is the absolute one, named once.
  EXPECT_EQ(host::EncoderModuleFolders(At("usr/bin/intro"), kRelative, installed),
            (std::vector<std::string>{At("usr/bin"), installed}));
  EXPECT_EQ(host::FindEncoderModule({At("home/bin"), At("home/libexec")}, kModule), "");
}

// A copy (or a hard link) of the program with no module where it looks says
// where it looked, plainly.
TEST_F(EncoderLocation, AProgramWithoutItsModuleNamesTheFoldersItLookedIn) {
  const std::string program = At("lone/bin/intro");
  fs::create_directories(top_ / "lone" / "bin");
  fs::copy_file(INTRO_BINARY, program);
  const std::string err = At("err.txt");
  const pid_t child = ::fork();
  if (child == 0) {
    ::chdir(At("lone").c_str());
    std::freopen("/dev/null", "w", stdout);
    std::freopen(err.c_str(), "w", stderr);
    ::execl(program.c_str(), program.c_str(), "--headless", "--esc-at", "1", "--video", "v.avi",
            nullptr);
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  const std::string said = test_support::FileText(err);
  EXPECT_EQ(WEXITSTATUS(status), 1) << said;
  EXPECT_NE(said.find(std::string("the video encoder cannot be loaded (") + kModule +
                      " is in none of " + At("lone/bin") + ", " + At("lone/libexec/vitreous")),
            std::string::npos)
      << said;
  EXPECT_EQ(said.find("/../"), std::string::npos) << said;
}

}  // namespace
