// SPDX-License-Identifier: GPL-2.0-or-later
// A file that takes its name only once whole, never over anything there:
// whatever stands at the name when it is opened or appears before it is
// done stays as it was, and no temporary file is left either way; only a
// device or a FIFO is written where it stands.
#include "host/output/whole_new_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "support/file_contents.h"

namespace fs = std::filesystem;

namespace host {
namespace {

// Takes one table of situations through WholeNewFileTaken, WholeNewFileOpen and
// WholeNewFileCommit, and checks the error codes, the names left in the directory and the contents
// behind them. Each case puts something at the name before the open, or between the writing and
// the commit. The directory is emptied for every case, and its name carries the process id, so two
// processes do not share it. The file size limit belongs to the whole process, so it is saved
// before the first case and put back after each commit.
class WholeNewFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("intro_whole_new_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::set<std::string> Names() const {
    // A set, so that the comparison does not hang on the order in which the directory lists its
    // entries.
    std::set<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(dir_))
      names.insert(e.path().filename());
    return names;
  }
  fs::path dir_;
};

TEST_F(WholeNewFileTest, NeverGoesOverWhatStandsAtItsName) {
  // Ten times the 1'000 bytes that the full disk case allows, so the text cannot fit there.
  const std::string text(10'000, 'f');
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  const auto mine = [](const fs::path& p) { std::ofstream(p) << "mine"; };
  const auto link_to_mine = [&](const fs::path& p) {
    std::ofstream(dir_ / "target") << "mine";
    fs::create_symlink(dir_ / "target", p);
  };
  // Nothing has made "target" in these cases, so a write that followed the link would show up as a
  // second name.
  const auto dangling = [&](const fs::path& p) { fs::create_symlink(dir_ / "target", p); };
  const auto nothing = [](const fs::path&) {};
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> before_open, before_commit;
    int open_error, commit_error;
    std::set<std::string> left;  // the directory's names afterwards
  };
  const Case cases[] = {
      {"a new name", nothing, nothing, 0, 0, {"figures.tsv"}},
      {"a file of the user's", mine, nothing, EEXIST, 0, {"figures.tsv"}},
      {"a link to the user's file", link_to_mine, nothing, EEXIST, 0, {"figures.tsv", "target"}},
      {"a dangling link, not followed", dangling, nothing, EEXIST, 0, {"figures.tsv"}},
      {"a link to /dev/null, written through",
       [](const fs::path& p) { fs::create_symlink("/dev/null", p); },
       nothing,
       0,
       0,
       {"figures.tsv"}},
      {"a FIFO that nobody reads, not waited on",
       [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); },
       nothing,
       ENXIO,
       0,
       {"figures.tsv"}},
      {"a file of the user's made meanwhile", nothing, mine, 0, EEXIST, {"figures.tsv"}},
      {"a dangling link made meanwhile", nothing, dangling, 0, EEXIST, {"figures.tsv"}},
      {"a full disk (a file size limit)",
       nothing,
       [&](const fs::path&) {
         std::signal(SIGXFSZ, SIG_IGN);  // as the programs have it: a failed write, not a kill
         rlimit small = saved;
         // Only the soft limit is lowered: with the hard one unchanged, the process may raise it
         // again after the commit without any privilege.
         small.rlim_cur = 1'000;
         ::setrlimit(RLIMIT_FSIZE, &small);
       },
       0,
       EFBIG,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const fs::path path = dir_ / "figures.tsv";
    c.before_open(path);
    // Only EEXIST counts as taken: the FIFO without a reader gives 0 here, though opening it then
    // fails with ENXIO.
    EXPECT_EQ(WholeNewFileTaken(path), c.open_error == EEXIST ? EEXIST : 0);
    WholeNewFile f;
    const int open_error = WholeNewFileOpen(f, path);
    EXPECT_EQ(open_error, c.open_error);
    if (open_error == 0) {
      std::fputs(text.c_str(), f.file);
      // This comes after the fputs, so a lowered limit is met by what stdio still holds and writes
      // out at the commit.
      c.before_commit(path);
      EXPECT_EQ(WholeNewFileCommit(f), c.commit_error);
      ::setrlimit(RLIMIT_FSIZE, &saved);
    }
    EXPECT_EQ(Names(), c.left);
    const bool ours = c.open_error == 0 && c.commit_error == 0;
    // This follows links: one to "mine" has its target read, while /dev/null and a dangling link
    // are passed over.
    if (fs::is_regular_file(path)) {
      EXPECT_EQ(test_support::FileText(path), ours ? text : "mine");
    }
    if (fs::exists(dir_ / "target")) {
      EXPECT_EQ(test_support::FileText(dir_ / "target"), "mine");
    }
  }
}

}  // namespace
}  // namespace host
