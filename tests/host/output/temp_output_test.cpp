// SPDX-License-Identifier: GPL-2.0-or-later
// An output under its hidden name until it is whole: the name it takes and
// what it may take the place of, and the clearing away of what dead runs
// left under such names.
#include "host/output/temp_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/file_contents.h"

namespace fs = std::filesystem;

namespace host {
namespace {

class TempOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("intro_temp_output_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path dir_;
};

// Any name the directory allows gets a temporary name it allows too, one
// that the clearing of dead runs' files knows again, and two long names
// that differ only at their end get two temporary names.
TEST(TempOutputName, FitsTheDirectorysLimitAndIsKnownAgain) {
  constexpr long kNameMax = 255;
  constexpr long kPid = 4'194'304;
  std::string accents;
  for (int i = 0; i < 124; ++i) accents += "\xC3\xA9";  // é: two bytes, never split
  struct Case {
    std::string base;
    std::string kept;  // what the name keeps of base: all of it, or its start and extension
  };
  const Case cases[] = {
      {"show.avi", "show.avi"},
      {std::string(237, 's') + ".MP4", std::string(237, 's') + ".MP4"},
      {std::string(245, 'a') + ".vgm", ".vgm"},
      {std::string(250, 'b') + ".opl-log", ".opl-log"},
      {std::string(251, 'c'), ""},
      {accents + "x.wav", ".wav"},
  };
  for (const Case& c : cases) {
    const std::string temp = TempOutputName(c.base, kPid, kNameMax);
    EXPECT_LE(static_cast<long>(temp.size()), kNameMax) << c.base;
    EXPECT_EQ(temp[0], '.') << c.base;
    long pid = 0;
    std::string output_name;
    EXPECT_TRUE(IsTempOutputName(temp, &pid, &output_name)) << temp;
    EXPECT_EQ(pid, kPid) << temp;
    EXPECT_TRUE(output_name.ends_with(c.kept)) << temp;
    EXPECT_EQ(std::count(temp.begin(), temp.end(), '\xC3'),
              std::count(temp.begin(), temp.end(), '\xA9'))
        << "a character split: " << temp;
  }
  EXPECT_EQ(TempOutputName("show.avi", kPid, kNameMax), ".show.avi.4194304.part");
  EXPECT_NE(TempOutputName(std::string(250, 'b') + "1.avi", kPid, kNameMax),
            TempOutputName(std::string(250, 'b') + "2.avi", kPid, kNameMax));

  for (const char* other :
       {"show.avi.12.part", ".show.avi.part", ".show.avi.012.part", ".show.avi.12a.part",
        ".12.part", ".show.avi.12.partial", ".show.avi.12345678901.part"}) {
    long pid = 0;
    std::string output_name;
    EXPECT_FALSE(IsTempOutputName(other, &pid, &output_name)) << other;
  }
}

// Until it is committed the output is only under its hidden name, and what
// stood at its name is still there; at the commit it takes the name only
// where that was allowed, never over what appeared meanwhile.
TEST_F(TempOutputTest, TakesItsNameOnlyWhenWholeAndNeverOverWhatAppeared) {
  enum class Stands { kNothing, kFile, kDirectory, kEmptyDirectory, kLink };
  struct Case {
    const char* what;
    Stands before;     // at the name when the output is created
    Stands meanwhile;  // put there while it is written
    AtItsName at_name;
    bool directory;
    int create_error;
    int commit_error;
  };
  const Case cases[] = {
      {"a new file", Stands::kNothing, Stands::kNothing, AtItsName::kNothing, false, 0, 0},
      {"over a file", Stands::kFile, Stands::kNothing, AtItsName::kNothing, false, EEXIST, 0},
      {"a file appeared", Stands::kNothing, Stands::kFile, AtItsName::kNothing, false, 0, EEXIST},
      {"replacing a file", Stands::kFile, Stands::kNothing, AtItsName::kRegularFile, false, 0, 0},
      {"replacing, a link", Stands::kLink, Stands::kNothing, AtItsName::kRegularFile, false, EEXIST,
       0},
      {"replacing, a directory", Stands::kDirectory, Stands::kNothing, AtItsName::kRegularFile,
       false, EEXIST, 0},
      {"replacing, now a directory", Stands::kFile, Stands::kDirectory, AtItsName::kRegularFile,
       false, 0, EEXIST},
      {"a new directory", Stands::kNothing, Stands::kNothing, AtItsName::kEmptyDirectory, true, 0,
       0},
      {"over an empty directory", Stands::kEmptyDirectory, Stands::kNothing,
       AtItsName::kEmptyDirectory, true, 0, 0},
      {"a directory appeared", Stands::kNothing, Stands::kDirectory, AtItsName::kEmptyDirectory,
       true, 0, EEXIST},
      {"the empty one filled", Stands::kEmptyDirectory, Stands::kDirectory,
       AtItsName::kEmptyDirectory, true, 0, EEXIST},
      {"a directory, over a file", Stands::kFile, Stands::kNothing, AtItsName::kEmptyDirectory,
       true, EEXIST, 0},
  };
  const fs::path path = dir_ / "out.vgm";
  const auto put = [&](Stands what) {
    if (what == Stands::kFile) std::ofstream(path) << "theirs";
    if (what == Stands::kDirectory || what == Stands::kEmptyDirectory) fs::create_directory(path);
    if (what == Stands::kDirectory) std::ofstream(path / "theirs") << "theirs";
    if (what == Stands::kLink) fs::create_symlink("elsewhere", path);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(path);
    put(c.before);
    const std::vector<std::string> before = Names();
    TempOutput out;
    const int created = c.directory ? TempOutputCreateDirectory(out, path, c.at_name)
                                    : TempOutputCreate(out, path, c.at_name);
    ASSERT_EQ(created, c.create_error);
    if (created != 0) {
      EXPECT_EQ(Names(), before) << "made something";
      continue;
    }
    if (c.directory) {
      std::ofstream(fs::path(out.temp_path) / "ours") << "ours";
    } else {
      ASSERT_EQ(::write(out.fd, "ours", 4), 4);
    }
    EXPECT_EQ(fs::exists(fs::symlink_status(path)), c.before != Stands::kNothing);
    if (c.before == Stands::kFile) {
      EXPECT_EQ(test_support::FileText(path), "theirs");
    }
    if (c.meanwhile != Stands::kNothing) {
      fs::remove_all(path);
      put(c.meanwhile);
    }
    const std::string temp_path = out.temp_path;
    EXPECT_EQ(TempOutputCommit(out), c.commit_error);
    // A directory given up is the caller's to empty first: it is still there.
    if (c.directory && c.commit_error) {
      EXPECT_EQ(test_support::FileText(fs::path(temp_path) / "ours"), "ours");
      fs::remove_all(temp_path);
    }
    EXPECT_EQ(Names(), std::vector<std::string>{"out.vgm"}) << "a hidden file left";
    const fs::path theirs = c.meanwhile == Stands::kDirectory ? path / "theirs" : path;
    const fs::path ours = c.directory ? path / "ours" : path;
    if (c.commit_error)
      EXPECT_EQ(test_support::FileText(theirs), "theirs");
    else
      EXPECT_EQ(test_support::FileText(ours), "ours");
  }
}

// What a run that died left under a hidden name is taken away by the next
// run: only when its process has ended, nobody holds its lock, it has been
// untouched for a minute, and it begins as the kind its name says (a
// directory: holding only what the caller's check accepts). Everything
// else of the pattern stays, and so does a link.
TEST_F(TempOutputTest, ClearsOnlyWhatDeadRunsLeft) {
  const pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ::waitpid(dead, nullptr, 0);
  const std::string gone = std::to_string(dead), alive = std::to_string(::getpid());
  const std::string avi = std::string("RIFF\0\0\0\0AVI LIST", 16);
  const std::string wav = std::string("RIFF\0\0\0\0WAVEfmt ", 16);
  const std::string vgm = "Vgm \x10\x20";
  const std::string dro = "DBRAWOPL";
  const std::string log = "0 01 20 0\n12 B0 2";
  struct Fixture {
    std::string name, bytes;
    bool old, removed;
  };
  const std::vector<Fixture> fixtures = {
      {".show.avi." + gone + ".part", avi, true, true},
      {".music.wav." + gone + ".part", wav, true, true},
      {".x.vgm." + gone + ".part", vgm, true, true},
      {".x.dro." + gone + ".part", dro, true, true},
      {".x.txt." + gone + ".part", log, true, true},
      {".x.Log." + gone + ".part", log, true, true},
      {".song." + gone + ".part", vgm, true, true},  // no extension: any of ours
      {".empty.vgm." + gone + ".part", "", true, true},
      {".alive.vgm." + alive + ".part", vgm, true, false},
      {".fresh.vgm." + gone + ".part", vgm, false, false},
      {".wrong.wav." + gone + ".part", avi, true, false},
      {".notes.txt." + gone + ".part", "dear diary\n", true, false},
      {".hex.txt." + gone + ".part", "0 1g 20 0\n", true, false},
      {".song2." + gone + ".part", "a song", true, false},
      {"x.vgm." + gone + ".part", vgm, true, false},
      {".locked.vgm." + gone + ".part", vgm, true, false},
  };
  const timespec two_minutes_ago[2] = {{std::time(nullptr) - 120, 0},
                                       {std::time(nullptr) - 120, 0}};
  const auto age = [&](const fs::path& p) {
    ::utimensat(AT_FDCWD, p.c_str(), two_minutes_ago, AT_SYMLINK_NOFOLLOW);
  };
  for (const Fixture& f : fixtures) {
    std::ofstream(dir_ / f.name, std::ios::binary) << f.bytes;
    if (f.old) age(dir_ / f.name);
  }
  // A writer in another PID namespace: its process number means nothing
  // here, its lock does.
  const int lock = ::open((dir_ / (".locked.vgm." + gone + ".part")).c_str(), O_RDONLY);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  // Recordings: one holding only what a recording holds, one with more.
  for (const char* entry : {"000000.png", "frames.tsv", "notes"}) {
    const fs::path rec = dir_ / (std::string(".rec.") + gone + ".part");
    const fs::path mine = dir_ / (std::string(".mine.") + gone + ".part");
    for (const fs::path& d : {rec, mine}) {
      fs::create_directories(d);
      if (d == rec && std::string(entry) == "notes") continue;
      std::ofstream(d / entry) << "x";
      age(d / entry);
    }
  }
  const std::string link = ".link.vgm." + gone + ".part";
  fs::create_symlink(".x.vgm." + gone + ".part", dir_ / link);
  for (const char* d : {".rec.", ".mine."}) age(dir_ / (d + gone + ".part"));
  age(dir_ / link);

  ::testing::internal::CaptureStderr();
  RemoveStaleTempOutputs(dir_.string() + "/", "test", [](const std::string& entry) {
    return entry == "frames.tsv" || entry.ends_with(".png");
  });
  const std::string said = ::testing::internal::GetCapturedStderr();
  ::close(lock);
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_EQ(said.rfind("test: removed 9 files left unfinished", 0), 0u) << said;
  for (const Fixture& f : fixtures) {
    EXPECT_EQ(fs::exists(fs::symlink_status(dir_ / f.name)), !f.removed) << f.name;
    EXPECT_EQ(said.find("/" + f.name) != std::string::npos, f.removed) << f.name;
  }
  EXPECT_FALSE(fs::exists(dir_ / (".rec." + gone + ".part")));
  EXPECT_TRUE(fs::exists(dir_ / (".mine." + gone + ".part") / "notes"));
  EXPECT_TRUE(fs::is_symlink(dir_ / link));
}

}  // namespace
}  // namespace host
