// SPDX-License-Identifier: GPL-2.0-or-later
// Runs the whole program in a fresh scratch directory, as the host would,
// with standard output caught in a file.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pc/clock.h"
#include "pc/host_hooks.h"
#include "pc/vga.h"

struct RecordedFrame {
  uint8_t mode;
  pc::EmuTime time;
  std::vector<uint8_t> memory;  // display memory (13h) or text memory (03h)
  std::vector<uint8_t> dac;
};

class RunFixture : public ::testing::Test {
 public:
  static std::vector<RecordedFrame>& Frames();

 protected:
  void SetUp() override;
  void TearDown() override;

  // Resets the emulated PC for a run in the given pace, Esc at the n-th sample.
  static void PrepareMachine(pc::Pace pace, long esc_after_lens_frames);
  // Runs the program in this process; it must end normally.
  void RunToTheEnd();
  std::string Stdout() const;
  std::vector<std::string> FilesLeft() const;
  void PutFile(const std::string& name, const std::string& bytes) const;
  std::string FileContents(const std::string& name) const;

  std::filesystem::path dir_, old_dir_;
};
