// SPDX-License-Identifier: GPL-2.0-or-later
// Telling modules from other files: what is refused and why, what plays, and
// packed modules found by name or by content.
#include "host/hscplay/module_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "hsc_module_builder.h"
#include "hsp_test_packer.h"
#include "support/temp_dir.h"

namespace {

using hsc_test::ModuleBuilder;

// Exercises hscplay::LoadModule against real files on disk, checking its return value, the module
// it fills in and the text of its refusal. Each test builds bytes with ModuleBuilder, PackHsp or
// by hand, writes them into a directory made fresh for that test, and loads them back by path.
// Refusals are matched by a fragment of the message, so rewording one in the loader can fail a
// test here.
std::vector<uint8_t> Song() {
  ModuleBuilder m(2);
  m.Orders({0, 1, 0xFF});
  m.Cell(0, 0, 0, hsc_test::Note(4, 0), 0);
  return m.bytes;
}

class ModuleFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test_support::MakeTempDir("hscplay_module_file_");
    // A fatal failure here skips the test body; with an empty dir_, Write would otherwise build
    // paths at the file system's root.
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = dir_ + "/" + name;
    // The stream is a temporary, closed at the end of this statement, so the bytes have reached
    // the file before the path is handed to LoadModule.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  std::string dir_;
};

TEST_F(ModuleFileTest, RefusesWhatCannotBeAModuleSayingWhy) {
  ModuleBuilder no_orders(1);
  no_orders.Orders({});
  ModuleBuilder missing_only(1);
  // The file holds pattern 0 only: 3 and 9 lie past it, and 0x80 is a jump back to entry 0, not a
  // pattern. The list is thus not empty, yet nothing in it can be played.
  missing_only.Orders({3, 0x80, 9});
  // One byte over the module limit. The case big.hsc goes past the larger limit on any file, which
  // has a message of its own.
  const std::vector<uint8_t> too_long(hsc::kHscModuleMaxBytes + 1, 0);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* why;
  } cases[] = {
      {"empty.hsc", {}, "is empty"},
      {"short.hsc", std::vector<uint8_t>(2738, 0), "too short"},
      {"long.hsc", too_long, "too long"},
      {"no_orders.hsc", no_orders.bytes, "order list is empty"},
      {"missing.hsc", missing_only.bytes, "names no pattern of the file"},
      {"big.hsc", std::vector<uint8_t>(hscplay::kMaxFileBytes + 1, 0), "over the 1 MiB limit"},
      {"text.hsp", {'h', 'e', 'l', 'l', 'o', '\n'}, "not a packed module"},
      {"raw.hsp", Song(), "not a packed module"},
  };
  // The raw.hsp case holds the same bytes that load as plain.hsc below: the .hsp name alone
  // commits a file to being packed.
  for (const Case& c : cases) {
    hscplay::Module module;
    std::string why;
    EXPECT_FALSE(hscplay::LoadModule(Write(c.name, c.bytes), module, why)) << c.name;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
  }
}

TEST_F(ModuleFileTest, RefusesWhatIsNotARegularFileWithoutWaiting) {
  // Both names end in .hsc, so a refusal has to come from the kind of file and not from its
  // extension.
  const std::string fifo = dir_ + "/fifo.hsc";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string sub = dir_ + "/folder.hsc";
  ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
  struct Case {
    std::string path;
    const char* why;
  } cases[] = {
      {fifo, "is a FIFO"},  // no writer: opening it must not wait for one
      {sub, "is a directory"},
      {"/dev/null", "not a regular file"},
      {dir_ + "/absent.hsc", "no such file"},
  };
  for (const Case& c : cases) {
    hscplay::Module module;
    std::string why;
    EXPECT_FALSE(hscplay::LoadModule(c.path, module, why)) << c.path;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.path << ": " << why;
  }
}

TEST_F(ModuleFileTest, SaysPermissionDenied) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
  const std::string path = Write("locked.hsc", Song());
  // The mode is dropped only after writing. TearDown can still delete the file, since removal
  // depends on the directory's permissions.
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  hscplay::Module module;
  std::string why;
  EXPECT_FALSE(hscplay::LoadModule(path, module, why));
  EXPECT_NE(why.find("permission denied"), std::string::npos) << why;
}

TEST_F(ModuleFileTest, PlaysModulesPackedOrNotByNameOrContent) {
  const std::vector<uint8_t> song = Song();
  std::vector<uint8_t> cut_short = song;
  cut_short.resize(cut_short.size() - 500);  // plays, its last pattern empty
  std::vector<uint8_t> trailing = song;
  // The extra byte must survive loading: the expected module is the file as it stands, neither
  // trimmed here nor padded out in the cut-short case.
  trailing.push_back(0x1A);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool packed;
    std::vector<uint8_t> module;
  } cases[] = {
      {"plain.hsc", song, false, song},
      {"trailing.hsc", trailing, false, trailing},
      {"cut.hsc", cut_short, false, cut_short},
      {"packed.hsp", hsc_test::PackHsp(song), true, song},
      {"PACKED.HSP", hsc_test::PackHsp(song), true, song},
      {"packed.hsc", hsc_test::PackHsp(song), true, song},
      {"packed_no_extension", hsc_test::PackHsp(song), true, song},
  };
  for (const Case& c : cases) {
    hscplay::Module module;
    std::string why;
    // Cases expected to load stop the test at the first failure, because the comparisons below
    // mean nothing for a module that was not filled in.
    ASSERT_TRUE(hscplay::LoadModule(Write(c.name, c.bytes), module, why)) << c.name << ": " << why;
    EXPECT_EQ(module.packed, c.packed) << c.name;
    EXPECT_EQ(module.bytes, c.module) << c.name;
  }
}

// Files of other kinds, found by content: their first two bytes read as a
// size in range ("RI" as 18,770) and their runs reach it long before their
// end, so only reading to the last byte, and the tracker's shape, tell them.
TEST_F(ModuleFileTest, RefusesOtherKindsOfFileThatOnlyStartLikeAPackedModule) {
  const auto wav = [](double seconds) {
    const std::string header = "RIFF\x24\x08\x00\x00WAVEfmt ";
    std::vector<uint8_t> b(header.begin(), header.end());
    b.resize(44);
    // Half a second gives 24,858 samples, hence 49,760 bytes with the 44 before them; two seconds
    // give 198,908. Both stay under 1 MiB, so the file size limit is not what refuses them.
    for (int i = 0; i < static_cast<int>(seconds * 49716); ++i) {
      const auto sample = static_cast<int16_t>(3000 * std::sin(i * 0.0556));
      b.push_back(static_cast<uint8_t>(sample));
      b.push_back(static_cast<uint8_t>(sample >> 8));
    }
    return b;
  };
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  uint32_t noise = 12345;
  while (png.size() < 20'000) {
    // Unsigned arithmetic wraps at 32 bits, so the fixed seed yields the same bytes on every run.
    // The top byte is taken because the low bits of such a generator repeat after short periods;
    // the first one comes out as 5.
    noise = noise * 1664525 + 1013904223;
    png.push_back(static_cast<uint8_t>(noise >> 24));
  }
  std::vector<uint8_t> text;
  for (int line = 0; text.size() < 30'000; ++line) {
    const std::string s = "all work and no play makes line " + std::to_string(line) + "\n";
    text.insert(text.end(), s.begin(), s.end());
  }
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"short.wav", wav(0.5)}, {"long.wav", wav(2)}, {"frame.png", png}, {"notes.txt", text}};
  for (const auto& c : cases) {
    hscplay::Module module;
    std::string why;
    EXPECT_FALSE(hscplay::LoadModule(Write(c.name, c.bytes), module, why)) << c.name;
    // Any reason will do here, as long as one is given.
    EXPECT_FALSE(why.empty()) << c.name;
  }
}

TEST_F(ModuleFileTest, RefusesAPackedFileThatUnpacksToNoModule) {
  ModuleBuilder no_pattern(1);
  // Pattern 5 does not exist in a file of one pattern. The packing itself is sound, so the refusal
  // must come from checking the unpacked bytes, and the message has to carry both facts.
  no_pattern.Orders({5});
  hscplay::Module module;
  std::string why;
  EXPECT_FALSE(
      hscplay::LoadModule(Write("bad.hsp", hsc_test::PackHsp(no_pattern.bytes)), module, why));
  EXPECT_NE(why.find("unpacks to"), std::string::npos) << why;
  EXPECT_NE(why.find("names no pattern"), std::string::npos) << why;
}

}  // namespace
