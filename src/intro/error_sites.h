// SPDX-License-Identifier: GPL-2.0-or-later
// Where a run-time error happened, as "Runtime error NNN at SSSS:OOOO." shows it.
//
// SSSS is the step of the running order that failed:
//   0002 writing the start line            0007 unpacking the title
//   0004 allocating the two screens        0008 unpacking the first strip
//   0005 writing the resources             000A the show
//   0006 the decoder's buffers             000B erasing the scratch files
//
// OOOO, in steps 5, 7, 8, 10 and 11, is S F O O in hex digits: S the scene
// (step 10 only; 0 before scene 1), F the scratch file, OO the operation.
//   F: 1 TITLE.LZS, 2 DORL.PAL, 3 LINE2.LZS, 4 LINE3.PIX, 5 LINE4.PIX,
//      6 title.pix, 7 line2.pix
//   OO: 01 create, 02 open, 03 read, 04 write, 05 close, 06 erase,
//       08 found a file of the user's under a scratch name (step 5)
// In step 2, OOOO is 0004 (write); in step 4, 0001 for WorkScreen and 0002
// for BackScreen; in step 6, the decoder's block 1-6 that could not be had.
//
// Example: 000A:4402 is scene 4 failing to open "line3.pix"; 0005:0101 is
// "TITLE.LZS" that could not be created.
#pragma once

#include <cstdint>

namespace intro {

enum class IntroStep : uint16_t {
  kStartLine = 0x0002,
  kAllocateScreens = 0x0004,
  kWriteResources = 0x0005,
  kDecoderBuffers = 0x0006,
  kUnpackTitle = 0x0007,
  kUnpackStrip = 0x0008,
  kShow = 0x000A,
  kEraseScratchFiles = 0x000B,
};

enum class FileOperation : uint8_t {
  kCreate = 0x01,
  kOpen = 0x02,
  kRead = 0x03,
  kWrite = 0x04,
  kClose = 0x05,
  kErase = 0x06,
  kForeignFile = 0x08,
};

}  // namespace intro
