// SPDX-License-Identifier: GPL-2.0-or-later
// A new file is whole or not there at all, made with one mode; a write that
// cannot finish says why.
#include "host/output/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/file_contents.h"

namespace fs = std::filesystem;

namespace host {
namespace {

class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("intro_output_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(OutputFileTest, ANewFileIsWholeOrGone) {
  const std::vector<char> bytes(64 * 1024, 'x');
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  struct Case {
    const char* what;
    std::function<void(const fs::path& path)> arrange;
    int error;
    bool created;
    std::string left;  // what the path holds afterwards ("" for nothing)
  };
  const Case cases[] = {
      {"a new name", [](const fs::path&) {}, 0, true, std::string(bytes.begin(), bytes.end())},
      {"a file of the user's", [](const fs::path& p) { std::ofstream(p) << "mine"; }, EEXIST, false,
       "mine"},
      {"a dangling link, not followed",
       [&](const fs::path& p) { fs::create_symlink(dir_ / "target", p); }, EEXIST, false, ""},
      {"a full disk (a file size limit)",
       [&](const fs::path&) {
         std::signal(SIGXFSZ, SIG_IGN);  // as the program has it: a failed write, not a kill
         rlimit small = saved;
         small.rlim_cur = 1'000;
         ::setrlimit(RLIMIT_FSIZE, &small);
       },
       EFBIG, true, ""},
  };
  for (const Case& c : cases) {
    const fs::path path = dir_ / "out.bin";
    fs::remove(path);
    c.arrange(path);
    bool created = !c.created;
    const int error = WriteNewFile(path.c_str(), bytes.data(), bytes.size(), &created);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(error, c.error) << c.what;
    EXPECT_EQ(created, c.created) << c.what;
    EXPECT_EQ(fs::is_regular_file(path) ? test_support::FileText(path) : "", c.left) << c.what;
    EXPECT_FALSE(fs::exists(dir_ / "target")) << c.what;
  }
}

TEST_F(OutputFileTest, EveryFileIsMadeWithOneModeLessTheUmask) {
  const mode_t saved = ::umask(0);
  const fs::path whole = dir_ / "whole.bin", opened = dir_ / "opened.bin";
  EXPECT_EQ(WriteNewFile(whole.c_str(), "a", 1), 0);
  const int fd = CreateNewFile(opened.c_str());
  ::umask(saved);
  ASSERT_GE(fd, 0);
  ::close(fd);
  for (const fs::path& p : {whole, opened}) {
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, kNewFileMode) << p;
  }
  EXPECT_EQ(CreateNewFile(whole.c_str()), -1);
  EXPECT_EQ(errno, EEXIST);
}

TEST(WriteAll, SaysWhyAWriteCannotFinish) {
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (full < 0) GTEST_SKIP() << "no /dev/full";
  EXPECT_EQ(WriteAll(full, "abc", 3), ENOSPC);
  ::close(full);
  EXPECT_EQ(WriteAll(-1, "abc", 3), EBADF);
  EXPECT_EQ(WriteAll(-1, "", 0), 0);  // nothing to write is done at once
}

}  // namespace
}  // namespace host
