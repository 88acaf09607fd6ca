// SPDX-License-Identifier: GPL-2.0-or-later
// DOS file services in a scratch directory: case-insensitive names, every
// operation, error numbers, links never followed, the fault seam.
#include "pc/dos_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/test_seams.h"
#include "support/file_contents.h"

namespace fs = std::filesystem;

namespace {

// The entries listed for a name, as strings; the count beyond the listed
// ones as "+N".
std::vector<std::string> EntriesNamed(const char* name) {
  pc::DosEntryName entries[pc::kDosEntriesListed];
  const int count = pc::DosEntriesNamed(name, entries);
  std::vector<std::string> listed;
  for (int i = 0; i < count && i < pc::kDosEntriesListed; ++i) listed.emplace_back(entries[i].text);
  if (count > pc::kDosEntriesListed)
    listed.push_back("+" + std::to_string(count - pc::kDosEntriesListed));
  return listed;
}

class DosFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_dir_ = fs::current_path();
    dir_ = fs::temp_directory_path() / ("dos_files_test_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    fs::current_path(dir_);
    pc::SetDosFaultHook(nullptr);
  }
  void TearDown() override {
    pc::ResetMachine();
    pc::SetDosFaultHook(nullptr);
    fs::current_path(old_dir_);
    fs::remove_all(dir_);
  }
  static void Put(const char* name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  fs::path old_dir_, dir_;
};

TEST_F(DosFilesTest, UpperCaseNameWrittenIsReadAndErasedUnderLowerCase) {
  pc::DosHandle h;
  ASSERT_EQ(pc::DosCreate("TITLE.LZS", &h), pc::kDosOk);
  uint16_t done = 0;
  ASSERT_EQ(pc::DosWrite(h, "abcdef", 6, &done), pc::kDosOk);
  EXPECT_EQ(done, 6);
  ASSERT_EQ(pc::DosClose(h), pc::kDosOk);
  EXPECT_TRUE(fs::exists("TITLE.LZS"));  // created under the name as given

  ASSERT_EQ(pc::DosOpenRead("title.lzs", &h), pc::kDosOk);
  char buf[16] = {};
  ASSERT_EQ(pc::DosRead(h, buf, 16, &done), pc::kDosOk);
  EXPECT_EQ(done, 6);  // a short read is no error
  EXPECT_EQ(std::string(buf, done), "abcdef");
  ASSERT_EQ(pc::DosRead(h, buf, 16, &done), pc::kDosOk);
  EXPECT_EQ(done, 0);
  ASSERT_EQ(pc::DosClose(h), pc::kDosOk);

  ASSERT_EQ(pc::DosErase("title.lzs"), pc::kDosOk);
  EXPECT_FALSE(fs::exists("TITLE.LZS"));
  EXPECT_EQ(pc::DosErase("title.lzs"), pc::kDosFileNotFound);
  EXPECT_EQ(pc::DosOpenRead("title.lzs", &h), pc::kDosFileNotFound);
}

TEST_F(DosFilesTest, CreateTruncatesTheFileThatTheNameReaches) {
  Put("line3.pix", "old contents");
  pc::DosHandle h;
  ASSERT_EQ(pc::DosCreate("LINE3.PIX", &h), pc::kDosOk);
  uint16_t done;
  pc::DosWrite(h, "new", 3, &done);
  pc::DosClose(h);
  EXPECT_EQ(test_support::FileText("line3.pix"), "new");
  EXPECT_FALSE(fs::exists("LINE3.PIX"));  // no second file beside it
}

TEST_F(DosFilesTest, ANameThatTwoEntriesAnswerToIsRefusedByEveryOperation) {
  struct Case {
    const char* user;    // the user's file
    const char* beside;  // an entry beside it that differs only in case
    const char* asked;   // the name the program uses
  };
  const Case cases[] = {
      {"DORL.PAL", "dorl.pal", "DORL.PAL"},  // the exact name would pick the user's
      {"DORL.PAL", "dorl.pal", "dorl.pal"},
      {"Dorl.pal", "dorl.pal", "DORL.PAL"},  // neither is exact
      {"title.pix", "TITLE.PIX", "title.pix"},
  };
  for (const Case& c : cases) {
    Put(c.user, "my notes");
    Put(c.beside, "scratch");
    EXPECT_EQ(EntriesNamed(c.asked),
              (std::vector<std::string>{std::min<std::string>(c.user, c.beside),
                                        std::max<std::string>(c.user, c.beside)}))
        << c.asked;
    pc::DosHandle h;
    EXPECT_EQ(pc::DosCreate(c.asked, &h), pc::kDosAccessDenied) << c.user << " " << c.asked;
    EXPECT_EQ(pc::DosOpenRead(c.asked, &h), pc::kDosAccessDenied) << c.user << " " << c.asked;
    EXPECT_EQ(pc::DosErase(c.asked), pc::kDosAccessDenied) << c.user << " " << c.asked;
    EXPECT_EQ(test_support::FileText(c.user), "my notes") << c.user;
    EXPECT_EQ(test_support::FileText(c.beside), "scratch") << c.beside;
    fs::remove(c.user);
    fs::remove(c.beside);
  }
  EXPECT_TRUE(EntriesNamed("dorl.pal").empty());
  EXPECT_TRUE(EntriesNamed("../dorl.pal").empty());
}

TEST_F(DosFilesTest, ManySpellingsOfOneNameAreCountedBeyondTheOnesListed) {
  const std::vector<std::string> spellings = {"DORL.PAL", "DORL.PAl", "DORL.PaL", "DORL.Pal",
                                              "DORL.pAL", "DORL.pAl", "DORL.paL", "DORL.pal",
                                              "DORl.PAL", "dorl.pal"};
  for (const std::string& name : spellings) Put(name.c_str(), "x");
  std::vector<std::string> expected(spellings.begin(), spellings.begin() + pc::kDosEntriesListed);
  expected.push_back("+2");
  EXPECT_EQ(EntriesNamed("Dorl.Pal"), expected);
}

TEST_F(DosFilesTest, ADirectoryThatCannotBeListedIsRefusedNotGuessedAt) {
  if (::geteuid() == 0) GTEST_SKIP() << "root lists every directory";
  Put("title.lzs", "keep");
  ASSERT_EQ(::chmod(".", 0300), 0);  // entries can be made, but not listed
  pc::DosHandle h;
  EXPECT_EQ(pc::DosCreate("TITLE.LZS", &h), pc::kDosAccessDenied);
  EXPECT_EQ(pc::DosOpenRead("title.lzs", &h), pc::kDosAccessDenied);
  EXPECT_EQ(pc::DosErase("title.lzs"), pc::kDosAccessDenied);
  ::chmod(".", 0700);
  EXPECT_EQ(test_support::FileText("title.lzs"), "keep");
  EXPECT_FALSE(fs::exists("TITLE.LZS"));
}

TEST_F(DosFilesTest, LinksAndDirectoriesAreNeverFollowedOrRemoved) {
  Put("target", "keep me");
  fs::create_symlink("target", "dorl.pal");
  fs::create_directory("title.pix");
  ASSERT_EQ(::mkfifo("line2.pix", 0644), 0);
  pc::DosHandle h;
  EXPECT_EQ(pc::DosOpenRead("LINE2.PIX", &h), pc::kDosAccessDenied);  // and does not block
  EXPECT_EQ(pc::DosCreate("DORL.PAL", &h), pc::kDosAccessDenied);
  EXPECT_EQ(pc::DosOpenRead("dorl.pal", &h), pc::kDosAccessDenied);
  EXPECT_EQ(pc::DosErase("dorl.pal"), pc::kDosAccessDenied);
  EXPECT_EQ(pc::DosOpenRead("title.pix", &h), pc::kDosAccessDenied);
  EXPECT_EQ(pc::DosErase("title.pix"), pc::kDosAccessDenied);
  EXPECT_EQ(test_support::FileText("target"), "keep me");
  EXPECT_TRUE(fs::is_symlink("dorl.pal"));
  EXPECT_TRUE(fs::is_directory("title.pix"));
}

TEST_F(DosFilesTest, NamesWithAPathAreRefused) {
  pc::DosHandle h;
  EXPECT_EQ(pc::DosCreate("../escape.pix", &h), pc::kDosPathNotFound);
  EXPECT_EQ(pc::DosOpenRead("/etc/passwd", &h), pc::kDosPathNotFound);
  EXPECT_EQ(pc::DosErase(".."), pc::kDosPathNotFound);
}

TEST_F(DosFilesTest, HandlesRunOutAndBadHandlesAreRefused) {
  pc::DosHandle h;
  int opened = 0;
  uint16_t error = pc::kDosOk;
  while ((error = pc::DosCreate(("F" + std::to_string(opened)).c_str(), &h)) == pc::kDosOk)
    ++opened;
  EXPECT_EQ(error, pc::kDosTooManyOpenFiles);
  EXPECT_EQ(opened, 15);
  uint16_t done;
  EXPECT_EQ(pc::DosRead(99, nullptr, 0, &done), pc::kDosInvalidHandle);
  EXPECT_EQ(pc::DosClose(99), pc::kDosInvalidHandle);
}

TEST_F(DosFilesTest, HostErrorsMapOntoDosNumbers) {
  struct Case {
    int host_errno;
    uint16_t dos;
  } cases[] = {{ENOENT, 2},   {ENOTDIR, 3}, {EMFILE, 4}, {ENFILE, 4}, {EACCES, 5},
               {EPERM, 5},    {EISDIR, 5},  {ELOOP, 5},  {EROFS, 5},  {ENXIO, 152},
               {ENODEV, 152}, {EIO, 162},   {EBADF, 6}};
  for (const Case& c : cases) EXPECT_EQ(pc::DosErrorFromErrno(c.host_errno), c.dos) << c.host_errno;
}

TEST_F(DosFilesTest, FaultSeamFailsTheOperationWithoutDoingIt) {
  pc::SetDosFaultHook([](pc::DosOp op, const char*) -> uint16_t {
    if (op == pc::DosOp::kCreate) return pc::kDosAccessDenied;
    if (op == pc::DosOp::kWrite) return pc::kDosShortWrite;
    return pc::kDosOk;
  });
  pc::DosHandle h;
  EXPECT_EQ(pc::DosCreate("A.PIX", &h), pc::kDosAccessDenied);
  EXPECT_FALSE(fs::exists("A.PIX"));
  Put("b.pix", "");
  ASSERT_EQ(pc::DosOpenRead("b.pix", &h), pc::kDosOk);
  pc::DosClose(h);
  int fd = ::open("c.pix", O_CREAT | O_WRONLY, 0644);
  ::close(fd);
  pc::SetDosFaultHook([](pc::DosOp op, const char*) -> uint16_t {
    return op == pc::DosOp::kWrite ? pc::kDosShortWrite : pc::kDosOk;
  });
  ASSERT_EQ(pc::DosCreate("c.pix", &h), pc::kDosOk);
  uint16_t done = 99;
  EXPECT_EQ(pc::DosWrite(h, "xyz", 3, &done), pc::kDosOk);
  EXPECT_EQ(done, 0);
}

}  // namespace
