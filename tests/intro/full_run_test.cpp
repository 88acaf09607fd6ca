// SPDX-License-Identifier: GPL-2.0-or-later
// Whole runs of the program: what it prints, what it leaves, and every frame
// against the show as designed.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "intro/intro_state.h"
#include "pc/dos_files.h"
#include "pc/test_seams.h"
#include "reference_show.h"
#include "run_fixture.h"

namespace {

using FullRunTest = RunFixture;

TEST_F(FullRunTest, FramePaceRunMatchesTheDesignFrameByFrame) {
  PrepareMachine(pc::Pace::kFrame, 300);
  RunToTheEnd();
  EXPECT_EQ(Stdout(), "decrunching/initializing..\r\n");
  EXPECT_TRUE(FilesLeft().empty());
  const std::vector<RecordedFrame>& frames = Frames();
  ASSERT_EQ(frames.size(), 1433u);  // 2 + 704 + 300 + 272 + 128 + 1 + 26
  size_t index = 0;
  int mismatches = 0;
  RenderReferenceShow(300, [&](const RecordedFrame& expected) {
    ASSERT_LT(index, frames.size());
    const RecordedFrame& got = frames[index];
    if (got.mode != expected.mode || got.memory != expected.memory || got.dac != expected.dac) {
      if (++mismatches <= 5) ADD_FAILURE() << "frame " << index << " differs";
    }
    ++index;
  });
  EXPECT_EQ(index, frames.size());
  EXPECT_EQ(mismatches, 0);
}

TEST_F(FullRunTest, MachinePaceFadesAndSlideTakeTheirRetraces) {
  PrepareMachine(pc::Pace::kMachine, 400);
  RunToTheEnd();
  EXPECT_TRUE(FilesLeft().empty());
  const std::vector<RecordedFrame>& frames = Frames();
  // A frame at every retrace. The slide: the retrace after the switch to text
  // mode, then one per slide step until the last, after which the program ends.
  size_t text_frames = 0, first_text = frames.size();
  for (size_t i = 0; i < frames.size(); ++i)
    if (frames[i].mode == 0x03) {
      ++text_frames;
      first_text = std::min(first_text, i);
    }
  EXPECT_EQ(text_frames, 26u);
  // The fades: the 128 retraces before text mode; the first still shows the
  // picture's palette, each later one the step uploaded after the one before.
  ASSERT_GE(first_text, 129u);
  const std::vector<uint8_t> picture_palette = frames[first_text - 129].dac;
  EXPECT_EQ(frames[first_text - 128].dac, picture_palette);
  // The first white step reproduces the start palette; every later one differs.
  for (size_t i = first_text - 126; i < first_text; ++i)
    EXPECT_NE(frames[i].dac, frames[i - 1].dac) << i;
  EXPECT_EQ(frames[first_text - 64].dac, std::vector<uint8_t>(768, 63));  // white reached
  for (int i = 0; i < 26; ++i)
    EXPECT_EQ(frames[first_text + i].time > frames[first_text - 1].time, true);
}

TEST_F(FullRunTest, LeftoversOfAnEarlierRunAreTakenAsOursAndErased) {
  // A run that fails in the show leaves its scratch files behind ...
  EXPECT_EXIT(
      {
        PrepareMachine(pc::Pace::kFrame, 1);
        pc::SetDosFaultHook([](pc::DosOp op, const char* name) -> uint16_t {
          // Scene 4 opens it first: the start-up check finds no entry to open.
          return op == pc::DosOp::kOpen && std::string(name) == "line3.pix" ? 162 : 0;
        });
        RunToTheEnd();
      },
      ::testing::ExitedWithCode(162), "");
  EXPECT_EQ(FilesLeft(), (std::vector<std::string>{"DORL.PAL", "LINE3.PIX", "LINE4.PIX",
                                                   "line2.pix", "title.pix"}));
  // ... and the next run takes them for its own.
  pc::SetDosFaultHook(nullptr);
  PrepareMachine(pc::Pace::kFrame, 1);
  RunToTheEnd();
  EXPECT_TRUE(FilesLeft().empty());
}

TEST_F(FullRunTest, ADiskFullWhileUnpackingEndsTheRunAndTheRerunPlaysTheShow) {
  // A file-size limit cuts a real write short, as a full disk does: every
  // resource fits, the unpacked title does not (its second block, in part).
  constexpr rlim_t kLimit = 8192 + 100;
  EXPECT_EXIT(
      {
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = kLimit;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, SIG_IGN);
        PrepareMachine(pc::Pace::kFrame, 1);
        RunToTheEnd();
      },
      ::testing::ExitedWithCode(101), "");
  EXPECT_EQ(Stdout(), "decrunching/initializing..\r\nRuntime error 101 at 0007:0604.\r\n");
  EXPECT_EQ(FilesLeft(), (std::vector<std::string>{"DORL.PAL", "LINE2.LZS", "LINE3.PIX",
                                                   "LINE4.PIX", "TITLE.LZS", "title.pix"}));
  EXPECT_EQ(FileContents("title.pix").size(), kLimit);
  // With room again, the next run takes the cut title over with the rest
  // and plays the show as designed.
  PrepareMachine(pc::Pace::kFrame, 1);
  ::testing::internal::CaptureStderr();
  RunToTheEnd();
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("\"title.pix\""), std::string::npos);
  EXPECT_TRUE(FilesLeft().empty());
  size_t index = 0;
  int mismatches = 0;
  RenderReferenceShow(1, [&](const RecordedFrame& expected) {
    ASSERT_LT(index, Frames().size());
    const RecordedFrame& got = Frames()[index++];
    if (got.mode != expected.mode || got.memory != expected.memory || got.dac != expected.dac)
      ++mismatches;
  });
  EXPECT_EQ(index, Frames().size());
  EXPECT_EQ(mismatches, 0);
}

TEST_F(FullRunTest, RunsInOneProcessGiveTheirScreensBack) {
  intro::ResetIntro();  // an earlier test's run may still hold its screens
  const int64_t held = pc::HeapBlocksInUse();
  for (int run = 0; run < 2; ++run) {
    PrepareMachine(pc::Pace::kFrame, 1);
    RunToTheEnd();
    EXPECT_EQ(pc::HeapBlocksInUse(), held + 2) << "the two screens, held to the end";
  }
  intro::ResetIntro();
  EXPECT_EQ(pc::HeapBlocksInUse(), held);
}

}  // namespace
