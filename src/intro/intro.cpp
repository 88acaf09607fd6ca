// SPDX-License-Identifier: GPL-2.0-or-later
// The running order, start-up to shutdown.
#include "intro/intro.h"

#include <cstring>

#include "intro/intro_state.h"
#include "intro/resource_files.h"
#include "intro/resources.h"
#include "intro/scratch_files.h"
#include "intro/scratch_guard.h"
#include "intro/show.h"
#include "lens/lens_table.h"
#include "lzss/lzss.h"
#include "music/music.h"
#include "pc/contract/files.h"
#include "pc/contract/machine.h"

namespace intro {

namespace {

constexpr uint16_t kAllocationFailed = 203;
constexpr uint16_t kNotWrittenWhole = 101;
constexpr char kStartLine[] = "decrunching/initializing..\r\n";

IntroState g_intro{};

uint8_t FileNumber(const char* name) {
  const ScratchFile* file = FindScratchFile(name);
  return file ? file->number : 0;
}

video::FrameBuffer* AllocateScreen(uint16_t which) {
  void* block = pc::HeapAllocate(sizeof(video::FrameBuffer));
  if (!block)
    pc::RunError(kAllocationFailed, static_cast<uint16_t>(IntroStep::kAllocateScreens), which);
  return static_cast<video::FrameBuffer*>(block);
}

// Steps 7 and 8: one packed scratch file into its picture file.
void Unpack(IntroStep step, ScratchId packed, ScratchId picture, bool then_done) {
  g_intro.step = step;
  Unpacking u = {Scratch(packed).name, 0, Scratch(picture).written_as, 0};
  uint16_t error = pc::DosOpenRead(u.packed_name, &u.packed_file);
  if (error) IntroFail(error, u.packed_name, FileOperation::kOpen);
  error = pc::DosCreate(u.picture_name, &u.picture_file);
  if (error) IntroFail(error, u.picture_name, FileOperation::kCreate);
  lzss::LzssDecode(ReadPackedBlock, WritePictureBlock, &u);
  if (then_done) lzss::LzssDone();
  CloseFile(u.picture_name, u.picture_file);
  CloseFile(u.packed_name, u.packed_file);
  EraseFile(u.packed_name);
}

}  // namespace

IntroState& Intro() {
  return g_intro;
}
void ResetIntro() {
  // The program holds its screens to the end; a start afresh gives them back.
  pc::HeapFree(g_intro.work_screen);
  pc::HeapFree(g_intro.back_screen);
  g_intro = IntroState{};
}

[[noreturn]] void IntroFail(uint16_t error, const char* file_name, FileOperation operation) {
  const uint16_t offset =
      static_cast<uint16_t>((g_intro.step == IntroStep::kShow ? g_intro.scene << 12 : 0) |
                            (FileNumber(file_name) << 8) | static_cast<uint8_t>(operation));
  pc::RunError(error, static_cast<uint16_t>(g_intro.step), offset);
}

void EraseScratchFilesHeld() {
  if (!g_intro.holds_scratch_files) return;
  g_intro.holds_scratch_files = false;
  // Whatever step the run stopped at: a name it has not written or has
  // already erased is simply not there.
  for (size_t i = 0; i < kScratchFileCount; ++i) pc::DosErase(ScratchFiles()[i].name);
}

void IntroMain() {
  IntroState& s = g_intro;
  // 1. Module start-up.
  music::MusicInit();

  // 2. The start line.
  s.step = IntroStep::kStartLine;
  if (!pc::ConsoleWrite(kStartLine, std::strlen(kStartLine)))
    pc::RunError(kNotWrittenWhole, static_cast<uint16_t>(s.step),
                 static_cast<uint16_t>(FileOperation::kWrite));

  // 3. The lens table; 4. the two screens.
  lens::BuildLensTable();
  s.step = IntroStep::kAllocateScreens;
  s.work_screen = AllocateScreen(1);
  s.back_screen = AllocateScreen(2);

  // 5. The resources, never over a file of the user's.
  s.step = IntroStep::kWriteResources;
  CheckScratchNamesFree();
  s.holds_scratch_files = true;
  for (size_t i = 0; i < kScratchFileCount; ++i) {
    const ScratchFile& file = ScratchFiles()[i];
    if (!file.unpacked) WriteResource(file.written_as, file.bytes, file.size);
  }

  // 6.-8. Unpacking; the decoder's buffers live across both decodes.
  s.step = IntroStep::kDecoderBuffers;
  lzss::LzssInit(static_cast<uint16_t>(s.step));
  Unpack(IntroStep::kUnpackTitle, ScratchId::kTitlePacked, ScratchId::kTitlePicture, false);
  Unpack(IntroStep::kUnpackStrip, ScratchId::kStrip1Packed, ScratchId::kStrip1Picture, true);

  // 9. The music starts while the start line is still on screen.
  music::MusicPlay(SongModule, kSongModuleSize);

  // 10. The show.
  s.step = IntroStep::kShow;
  RunShow();

  // 11. No scratch file is left.
  s.step = IntroStep::kEraseScratchFiles;
  for (ScratchId id : {ScratchId::kTitlePicture, ScratchId::kPalette, ScratchId::kStrip1Picture,
                       ScratchId::kStrip2, ScratchId::kStrip3})
    EraseFile(Scratch(id).name);
  s.holds_scratch_files = false;

  // 12. The end screen; 13. the music stops, cutting its fade short.
  RunEndScreenSlide();
  music::MusicStop();
}

}  // namespace intro
