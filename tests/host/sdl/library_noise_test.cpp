// SPDX-License-Identifier: GPL-2.0-or-later
// Standard error held around a noisy library call: the library's lines
// dropped, every other line passed on in order, the real standard error back.
#include "host/sdl/library_noise.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/file_contents.h"

namespace host {
namespace {

TEST(HeldStderr, PassesOnAllButTheLibrarysLines) {
  struct Case {
    const char* written;  // while held
    const char* passed;
  };
  const Case cases[] = {
      {"", ""},
      {"ALSA lib conf.c:4555:(snd_config_update_r) Cannot access file x\n"
       "ALSA lib pcm.c:2666:(snd_pcm_open_noupdate) Unknown PCM default\n",
       ""},
      {"ALSA lib a\nvitreous: ours\nALSA lib b\nother\n", "vitreous: ours\nother\n"},
      {"a line of ours that mentions ALSA lib in passing\n",
       "a line of ours that mentions ALSA lib in passing\n"},
      {"ALSA lib a\nlast, without its newline", "last, without its newline"},
  };
  const std::string path =
      (std::filesystem::temp_directory_path() / ("intro_noise_" + std::to_string(::getpid())))
          .string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    // Standard error into a file for the test, and back at the end.
    std::fflush(stderr);
    const int real = ::dup(STDERR_FILENO);
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(file, 0);
    ::dup2(file, STDERR_FILENO);
    ::close(file);

    std::fputs("before\n", stderr);
    HeldStderr held = HoldStderr();
    const bool holding = held.saved_fd >= 0;
    std::fputs(c.written, stderr);
    ReleaseStderr(held, kAlsaLinePrefix);
    std::fputs("after\n", stderr);

    std::fflush(stderr);
    ::dup2(real, STDERR_FILENO);
    ::close(real);
    EXPECT_TRUE(holding);
    EXPECT_EQ(test_support::FileText(path), std::string("before\n") + c.passed + "after\n");
  }
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace host
