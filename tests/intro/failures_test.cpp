// SPDX-License-Identifier: GPL-2.0-or-later
// Each failure ends the program with its message and exit code, at the step
// where it happens; files of the user's are never touched.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/run/options.h"
#include "host/run/recording_taps.h"
#include "host/run/run_end.h"
#include "intro/scratch_files.h"
#include "lzss/lzss.h"
#include "lzss_test_support.h"
#include "pc/dos_files.h"
#include "pc/host_hooks.h"
#include "pc/machine.h"
#include "pc/test_seams.h"
#include "pc/vga.h"
#include "run_fixture.h"

namespace fs = std::filesystem;

namespace {

// The display mode at the moment the program ended, kept for the parent.
std::string g_mode_file;
// Runs as an exit hook in the death test's child, whose memory the parent never sees, so the mode
// travels through a file. The int conversion makes it decimal text, which the parent reads back
// with >>.
void KeepModeAtExit() {
  std::ofstream(g_mode_file) << int(pc::VideoMode());
}

// One way to make the run fail. The hook sees each DOS operation and returns 0 to let it go ahead
// or an error code to answer in its place; fail_allocation picks the allocation that fails,
// counted from 1, and 0 leaves them alone.
struct FailureCase {
  const char* what;
  pc::DosFaultHook hook;
  int fail_allocation;
  const char* message;
  int mode_at_exit;  // 3: nothing drawn yet; 19: in the show
};

class FailuresTest : public RunFixture, public ::testing::WithParamInterface<FailureCase> {};

uint16_t DenyCreate(pc::DosOp op, const char*) {
  return op == pc::DosOp::kCreate ? pc::kDosAccessDenied : 0;  // a read-only directory
}
// Returns 0 after removing the file, so the open itself goes ahead and finds nothing: the error
// 002 comes from the real lookup and not from the hook.
uint16_t RemoveTitlePictureBeforeTheShow(pc::DosOp op, const char* name) {
  if (op == pc::DosOp::kOpen && std::string(name) == "title.pix") fs::remove("title.pix");
  return 0;
}
// The palette needs 768 bytes, so 767 makes the read come up one short. The program opens the file
// by its lower-case name while the entry on disk is DORL.PAL; the error_code form keeps a missing
// entry from throwing out of the hook.
uint16_t ShortenPalette(pc::DosOp op, const char* name) {
  if (op == pc::DosOp::kOpen && std::string(name) == "dorl.pal") {
    std::error_code ignored;
    fs::resize_file("DORL.PAL", 767, ignored);
  }
  return 0;
}
// The comparison is case-sensitive and relies on the spelling the program uses at each step: upper
// case when the resources are written, lower case when they are unpacked or read.
uint16_t ShortWriteOfTheTitle(pc::DosOp op, const char* name) {
  return op == pc::DosOp::kWrite && std::string(name) == "TITLE.LZS" ? pc::kDosShortWrite : 0;
}
uint16_t ShortWriteOfTheTitlePicture(pc::DosOp op, const char* name) {
  return op == pc::DosOp::kWrite && std::string(name) == "title.pix" ? pc::kDosShortWrite : 0;
}
uint16_t ShortWriteOfTheStripPicture(pc::DosOp op, const char* name) {
  return op == pc::DosOp::kWrite && std::string(name) == "line2.pix" ? pc::kDosShortWrite : 0;
}
uint16_t DriveNotReadyWhileUnpacking(pc::DosOp op, const char* name) {
  return op == pc::DosOp::kRead && std::string(name) == "line2.lzs" ? pc::kDosDriveNotReady : 0;
}
uint16_t StripMissingInScene8(pc::DosOp op, const char* name) {
  // Counts opens within one process. The hook runs only in the death test's child, so the count
  // starts at 0 there; the first open passes and the second is answered with "file not found".
  static int line3_opens = 0;
  if (op == pc::DosOp::kOpen && std::string(name) == "line3.pix" &&
      ++line3_opens == 2)  // after scene 4
    return pc::kDosFileNotFound;
  return 0;
}
uint16_t EraseDenied(pc::DosOp op, const char* name) {
  return op == pc::DosOp::kErase && std::string(name) == "dorl.pal" ? pc::kDosAccessDenied : 0;
}

TEST_P(FailuresTest, EndsWithItsMessageAndExitCode) {
  const FailureCase& c = GetParam();
  // Set before the child is forked, so that both processes know the path. It lies beside the
  // test's directory, not inside it.
  g_mode_file = dir_.string() + ".mode";
  // "Runtime error " is 14 characters long, so the three digits after it are the exit code:
  // "Runtime error 005 at ..." gives "005" and so 5. A message in the table must keep this shape.
  const int code = std::stoi(std::string(c.message).substr(14, 3));
  // The block runs in a child process, so the hook, the failing allocation and the exit hook are
  // gone with it and the next case starts without them. The empty pattern accepts any text on
  // stderr.
  EXPECT_EXIT(
      {
        PrepareMachine(pc::Pace::kFrame, 1);
        pc::SetDosFaultHook(c.hook);
        pc::FailAllocationAfter(c.fail_allocation);
        if (!pc::AddExitHook(KeepModeAtExit)) std::abort();
        RunToTheEnd();
      },
      ::testing::ExitedWithCode(code), "");
  // The whole output is compared, so a second message or anything printed after the error would
  // fail too.
  EXPECT_EQ(Stdout(), std::string("decrunching/initializing..\r\n") + c.message + "\r\n") << c.what;
  std::ifstream mode(g_mode_file);
  // Starts as 0, which no case expects: if the child never wrote the file, the read leaves it
  // alone and the comparison fails.
  int mode_at_exit = 0;
  mode >> mode_at_exit;
  EXPECT_EQ(mode_at_exit, c.mode_at_exit) << c.what;
  fs::remove(g_mode_file);
}

// The hook and the allocation number are alternatives: a row uses one and leaves the other at
// nullptr or 0. Allocations 1 and 2 are the two screens and 3 is the decoder, which is why their
// error locations differ.
INSTANTIATE_TEST_SUITE_P(
    Runs, FailuresTest,
    ::testing::Values(
        FailureCase{"read-only directory", DenyCreate, 0, "Runtime error 005 at 0005:0101.", 3},
        FailureCase{"title.pix removed", RemoveTitlePictureBeforeTheShow, 0,
                    "Runtime error 002 at 000A:0602.", 19},
        FailureCase{"palette of 767 bytes", ShortenPalette, 0, "Runtime error 100 at 000A:0203.",
                    19},
        FailureCase{"disk full while writing", ShortWriteOfTheTitle, 0,
                    "Runtime error 101 at 0005:0104.", 3},
        FailureCase{"disk full while unpacking the title", ShortWriteOfTheTitlePicture, 0,
                    "Runtime error 101 at 0007:0604.", 3},
        FailureCase{"disk full while unpacking the strip", ShortWriteOfTheStripPicture, 0,
                    "Runtime error 101 at 0008:0704.", 3},
        FailureCase{"device error while unpacking", DriveNotReadyWhileUnpacking, 0,
                    "Runtime error 152 at 0008:0303.", 3},
        FailureCase{"strip gone before scene 8", StripMissingInScene8, 0,
                    "Runtime error 002 at 000A:8402.", 19},
        FailureCase{"erase refused", EraseDenied, 0, "Runtime error 005 at 000B:0206.", 3},
        FailureCase{"no memory for WorkScreen", nullptr, 1, "Runtime error 203 at 0004:0001.", 3},
        FailureCase{"no memory for BackScreen", nullptr, 2, "Runtime error 203 at 0004:0002.", 3},
        FailureCase{"no memory for the decoder", nullptr, 3, "Runtime error 203 at 0006:0001.", 3}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

using ScratchSafetyTest = RunFixture;

// Adds one byte at the open, making 768 + 1 = 769. Unlike the short palette this is no error: the
// run ends normally, in the test's own process, and erases its files.
TEST_F(ScratchSafetyTest, APaletteOf769BytesIsReadAsItsFirst768) {
  PrepareMachine(pc::Pace::kFrame, 1);
  pc::SetDosFaultHook([](pc::DosOp op, const char* name) -> uint16_t {
    // Opening for append creates a file that is missing, so without the exists check the hook
    // could itself make a one-byte DORL.PAL.
    if (op == pc::DosOp::kOpen && std::string(name) == "dorl.pal" && fs::exists("DORL.PAL"))
      std::ofstream("DORL.PAL", std::ios::binary | std::ios::app) << 'x';
    return 0;
  });
  RunToTheEnd();
  EXPECT_TRUE(FilesLeft().empty());
}

// What the program itself leaves under a scratch name.
std::string ScratchBytes(const char* name) {
  // The name must be one FindScratchFile knows, in whatever case, because the result is
  // dereferenced at once.
  const intro::ScratchFile& file = *intro::FindScratchFile(name);
  // A file that is not unpacked is stored as it will lie on disk; the others are stored packed and
  // must be decoded first.
  if (!file.unpacked) return {file.bytes, file.bytes + file.size};
  lzss::LzssInit();
  // The decoder works between LzssInit and LzssDone; the picture is held in a vector of its own,
  // so it can still be read after LzssDone.
  const std::vector<uint8_t> picture = lzss_test::Decode({file.bytes, file.size}).output;
  lzss::LzssDone();
  return {picture.begin(), picture.end()};
}

// The start of what the program puts there, with its last byte changed.
std::string StartChanged(const char* name, size_t size) {
  std::string bytes = ScratchBytes(name).substr(0, size);
  // Flipping the lowest bit gives a different byte whatever its value was. The size must be at
  // least 1, or there is no last byte to change.
  bytes.back() = static_cast<char>(bytes.back() ^ 1);
  return bytes;
}

// A file counts as the program's own only if it is a start of the bytes the program would write.
// The cases miss this in different ways: other content, one byte too many, and a difference in the
// very last byte, which a check of only the first bytes would let through.
TEST_F(ScratchSafetyTest, AForeignFileUnderAScratchNameStopsTheRunUntouched) {
  struct Case {
    const char* name;
    std::string users;
  };
  const Case cases[] = {
      {"Line3.Pix", "the user's own picture"},
      {"LINE3.PIX", ScratchBytes("LINE3.PIX") + "x"},  // longer than the program's
      {"TITLE.LZS", StartChanged("TITLE.LZS", 4096)},  // differs in the last byte
      {"title.pix", StartChanged("title.pix", 300)},
  };
  for (const Case& c : cases) {
    // The file keeps the user's spelling, and the message must quote that spelling, not the
    // program's.
    PutFile(c.name, c.users);
    EXPECT_EXIT(
        {
          PrepareMachine(pc::Pace::kFrame, 1);
          RunToTheEnd();
        },
        ::testing::ExitedWithCode(5),
        std::string("\"") + c.name + "\" in the current directory is not a scratch file");
    // The location holds the scratch file's number in hexadecimal followed by a literal 08: a
    // number of 3 gives "308", and with the text before it "0005:0308".
    char location[8];
    std::snprintf(location, sizeof location, "%X08", intro::FindScratchFile(c.name)->number);
    EXPECT_EQ(Stdout(), std::string("decrunching/initializing..\r\nRuntime error 005 at 0005:0") +
                            location + ".\r\n")
        << c.name;
    EXPECT_EQ(FilesLeft(), std::vector<std::string>{c.name});
    EXPECT_EQ(FileContents(c.name), c.users) << c.name;
    // The next case must find neither this file nor this run's output, as FilesLeft is compared
    // with a single name.
    fs::remove(dir_ / c.name);
    fs::remove(dir_.string() + ".stdout");
  }
}

struct CaseVariant {
  const char* users;     // the user's file, "my notes"
  const char* leftover;  // beside it, byte for byte the scratch file
};

class CaseVariantTest : public RunFixture, public ::testing::WithParamInterface<CaseVariant> {};

// Here one of the two entries really is a scratch file of the program's, yet the run must stop all
// the same, since it cannot tell which one a DOS name means. The test needs a file system that
// keeps names differing only in case apart.
TEST_P(CaseVariantTest, TwoEntriesOfOneScratchNameStopTheRunWithBothUntouched) {
  const CaseVariant& c = GetParam();
  PutFile(c.users, "my notes");
  PutFile(c.leftover, ScratchBytes(c.leftover));
  // The message and FilesLeft both list the names in byte order, where upper case comes first:
  // "Dorl.pal" before "dorl.pal". Naming std::string as the type makes min and max compare the
  // text; on plain const char* they would compare addresses.
  const std::vector<std::string> both = {std::min<std::string>(c.users, c.leftover),
                                         std::max<std::string>(c.users, c.leftover)};
  EXPECT_EXIT(
      {
        PrepareMachine(pc::Pace::kFrame, 1);
        RunToTheEnd();
      },
      ::testing::ExitedWithCode(5),
      "\"" + both[0] + "\" and \"" + both[1] +
          "\" in the current directory answer to one "
          "scratch name");
  char location[8];
  std::snprintf(location, sizeof location, "%X08", intro::FindScratchFile(c.leftover)->number);
  EXPECT_EQ(Stdout(), std::string("decrunching/initializing..\r\nRuntime error 005 at 0005:0") +
                          location + ".\r\n");
  EXPECT_EQ(FilesLeft(), both);
  EXPECT_EQ(FileContents(c.users), "my notes");
  EXPECT_EQ(FileContents(c.leftover), ScratchBytes(c.leftover));
}

INSTANTIATE_TEST_SUITE_P(
    Names, CaseVariantTest,
    ::testing::Values(CaseVariant{"DORL.PAL", "dorl.pal"}, CaseVariant{"Dorl.pal", "dorl.pal"},
                      CaseVariant{"dorl.pal", "DORL.PAL"}, CaseVariant{"TITLE.LZS", "title.lzs"},
                      CaseVariant{"LINE2.LZS", "line2.lzs"}, CaseVariant{"LINE3.PIX", "line3.pix"},
                      CaseVariant{"LINE4.PIX", "line4.pix"}, CaseVariant{"TITLE.PIX", "title.pix"},
                      CaseVariant{"Line2.Pix", "line2.pix"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(ScratchSafetyTest, LeftoversOfAnEarlierRunAreTakenOverAndNamedInOneLine) {
  // substr cuts a count that is too large down to the string's length, so this stands for the
  // complete file, while a size of 0 makes an empty one.
  constexpr size_t kWhole = SIZE_MAX;
  struct Leftover {
    const char* name;
    size_t size;  // the start of the program's bytes that is there
  };
  struct Case {
    const char* what;
    std::vector<Leftover> leftovers;  // as an interrupted run leaves them
    std::string line;
  };
  // The expected line follows a fixed order of the program's, not the order in which the files
  // were put there. The show case creates line2.pix first, but the line names it last, after
  // DORL.PAL, LINE3.PIX, LINE4.PIX and title.pix. The names appear as spelled on disk.
  const Case cases[] = {
      {"none", {}, ""},
      {"one", {{"LINE3.PIX", kWhole}}, "\"LINE3.PIX\""},
      {"a break during the show",
       {{"line2.pix", kWhole},
        {"DORL.PAL", kWhole},
        {"title.pix", kWhole},
        {"LINE4.PIX", kWhole},
        {"LINE3.PIX", kWhole}},
       "\"DORL.PAL\", \"LINE3.PIX\", \"LINE4.PIX\", \"title.pix\", \"line2.pix\""},
      // Run-time error 101: the file being written is cut where the disk
      // filled, at a page, a cluster, or before its first byte.
      {"a full disk while writing",
       {{"TITLE.LZS", kWhole}, {"DORL.PAL", kWhole}, {"LINE2.LZS", kWhole}, {"LINE3.PIX", 4096}},
       "\"TITLE.LZS\", \"DORL.PAL\", \"LINE2.LZS\", \"LINE3.PIX\""},
      {"a full disk while unpacking",
       {{"TITLE.LZS", kWhole},
        {"DORL.PAL", kWhole},
        {"LINE2.LZS", kWhole},
        {"LINE3.PIX", kWhole},
        {"LINE4.PIX", kWhole},
        {"title.pix", 4096 + 512}},
       "\"TITLE.LZS\", \"DORL.PAL\", \"LINE2.LZS\", \"LINE3.PIX\", \"LINE4.PIX\", "
       "\"title.pix\""},
      {"a full disk before the first byte", {{"TITLE.LZS", 0}}, "\"TITLE.LZS\""},
      {"a full disk before the strip's first byte",
       {{"DORL.PAL", kWhole},
        {"LINE3.PIX", kWhole},
        {"LINE4.PIX", kWhole},
        {"title.pix", kWhole},
        {"LINE2.LZS", kWhole},
        {"line2.pix", 0}},
       "\"DORL.PAL\", \"LINE2.LZS\", \"LINE3.PIX\", \"LINE4.PIX\", \"title.pix\", "
       "\"line2.pix\""},
  };
  // These runs end normally and so need no child process; one case's leftovers must be gone before
  // the next case, which the check at the end of each round confirms.
  for (const Case& c : cases) {
    for (const Leftover& left : c.leftovers)
      PutFile(left.name, ScratchBytes(left.name).substr(0, left.size));
    PrepareMachine(pc::Pace::kFrame, 1);
    ::testing::internal::CaptureStderr();
    RunToTheEnd();
    const std::string said = ::testing::internal::GetCapturedStderr();
    // Without leftovers the run must say nothing at all on stderr, not print a line with an empty
    // list.
    EXPECT_EQ(said, c.line.empty() ? ""
                                   : "vitreous: taking over the scratch files left by an earlier "
                                     "run, to be erased: " +
                                         c.line + "\n")
        << c.what;
    EXPECT_TRUE(FilesLeft().empty()) << c.what;
  }
}

// The link points at a file of the user's, so following it could overwrite "precious" and erasing
// it would lose an entry the program did not make. The run must stop with code 5, with both the
// link and its target as they were.
TEST_F(ScratchSafetyTest, ALinkUnderAScratchNameIsNeitherFollowedNorRemoved) {
  PutFile("precious", "keep");
  fs::create_symlink("precious", dir_ / "title.pix");
  EXPECT_EXIT(
      {
        PrepareMachine(pc::Pace::kFrame, 1);
        RunToTheEnd();
      },
      ::testing::ExitedWithCode(5), "title.pix");
  EXPECT_EQ(FilesLeft(), (std::vector<std::string>{"precious", "title.pix"}));
  EXPECT_TRUE(fs::is_symlink(dir_ / "title.pix"));
  EXPECT_EQ(FileContents("precious"), "keep");
}

// An output of the host that cannot be written is neither a break nor a
// run-time error: the run ends with exit code 1 and no scratch file left,
// whatever the program was doing, but never takes a file of the user's with
// it.
using HostFailureTest = RunFixture;

// The file-size limit is set inside the child, because a lowered hard limit could not be raised
// again for the later tests. The log grows past 20,480 bytes while the lens plays, so the failure
// comes from a real write in mid-show.
TEST_F(HostFailureTest, AnOutputThatFailsDuringTheShowLeavesNoScratchFile) {
  EXPECT_EXIT(
      {
        // As `ulimit -f 20` would: above every scratch file, below the log's size.
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = 20'480;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        pc::InstallBreakHandlers();  // a write past the limit fails instead of killing
        PrepareMachine(pc::Pace::kMachine, 3'000);  // some 40 s of the lens
        host::Options options;
        options.opl_log_path = "o.txt";
        if (!host::StartTaps(options)) std::abort();
        RunToTheEnd();
      },
      ::testing::ExitedWithCode(1), "vitreous: cannot write o.txt: File too large");
  // Only the opening line is there: a host failure reports on stderr and prints no run-time error.
  EXPECT_EQ(Stdout(), "decrunching/initializing..\r\n");
  EXPECT_EQ(FilesLeft(), std::vector<std::string>{});
}

// The host ends the run at a chosen moment, as a failing output would.
struct HostFailureMoment {
  const char* what;
  pc::DosFaultHook hook;
  const char* users_file;  // put there before the run; nullptr: none
  std::vector<std::string> left;
};

class HostFailureMomentTest : public RunFixture,
                              public ::testing::WithParamInterface<HostFailureMoment> {};

// The file named in users_file holds "mine", which is not what the program would write, so its
// content after the run shows whether anything touched it. The expected list is exact: a scratch
// file left behind fails the test just as a lost user's file does.
TEST_P(HostFailureMomentTest, LeavesOnlyWhatIsNotTheProgramsOwn) {
  const HostFailureMoment& c = GetParam();
  if (c.users_file) PutFile(c.users_file, "mine");
  EXPECT_EXIT(
      {
        PrepareMachine(pc::Pace::kFrame, 1);
        pc::SetDosFaultHook(c.hook);
        RunToTheEnd();
      },
      ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(Stdout(), "decrunching/initializing..\r\n") << c.what;
  EXPECT_EQ(FilesLeft(), c.left) << c.what;
  if (c.users_file) {
    EXPECT_EQ(FileContents(c.users_file), "mine") << c.what;
  }
}

// The user's file is Line3.Pix, but the program asks for it by its lower-case name, so that is
// what the hook compares. The run stops during the check itself, before this entry has been judged
// foreign, and so must leave it in place.
uint16_t EndWhileCheckingTheNames(pc::DosOp op, const char* name) {
  if (op == pc::DosOp::kOpen && std::string(name) == "line3.pix") host::StopTheRun();
  return 0;
}
// The resources are created under upper-case names, and TITLE.LZS, DORL.PAL and LINE2.LZS come
// before this one, so the ending has finished files to erase.
uint16_t EndWhileWritingTheResources(pc::DosOp op, const char* name) {
  if (op == pc::DosOp::kCreate && std::string(name) == "LINE3.PIX") host::StopTheRun();
  return 0;
}
// The strip is unpacked after the title, so at this write title.pix is complete and line2.pix has
// been created but not yet filled; neither may remain.
uint16_t EndWhileUnpacking(pc::DosOp op, const char* name) {
  if (op == pc::DosOp::kWrite && std::string(name) == "line2.pix") host::StopTheRun();
  return 0;
}
// With no such entry on disk at the start, the first open of this name comes from a scene of the
// show.
uint16_t EndInTheShow(pc::DosOp op, const char* name) {
  if (op == pc::DosOp::kOpen && std::string(name) == "line4.pix") host::StopTheRun();
  return 0;
}

INSTANTIATE_TEST_SUITE_P(
    Moments, HostFailureMomentTest,
    ::testing::Values(
        // Before the names are checked, a file under one may be the user's.
        HostFailureMoment{
            "checking the names", EndWhileCheckingTheNames, "Line3.Pix", {"Line3.Pix"}},
        HostFailureMoment{"writing the resources", EndWhileWritingTheResources, "notes", {"notes"}},
        HostFailureMoment{"unpacking", EndWhileUnpacking, nullptr, {}},
        HostFailureMoment{"in the show", EndInTheShow, "notes", {"notes"}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

}  // namespace
