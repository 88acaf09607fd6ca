// SPDX-License-Identifier: GPL-2.0-or-later
#include "run_fixture.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "intro/intro.h"
#include "intro/intro_state.h"
#include "pc/adlib.h"
#include "pc/dos_files.h"
#include "pc/host_hooks.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/scripted_keys.h"
#include "pc/test_seams.h"

namespace fs = std::filesystem;

namespace {

void KeepFrame(const pc::FrameView& f) {
  RecordedFrame r{f.mode, f.time, {}, {f.dac, f.dac + pc::kDacBytes}};
  if (f.mode == pc::kModeGraphics13h)
    r.memory.assign(f.display, f.display + pc::kDisplayBytes);
  else
    r.memory.assign(f.text, f.text + pc::kTextBytes);
  RunFixture::Frames().push_back(std::move(r));
}

}  // namespace
std::vector<RecordedFrame>& RunFixture::Frames() {
  static std::vector<RecordedFrame> frames;
  return frames;
}

void RunFixture::SetUp() {
  old_dir_ = fs::current_path();
  // One folder, not a folder in a folder: a parameterised test's name has a
  // '/' in it ("EndsWithItsMessageAndExitCode/Case3").
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::replace(name.begin(), name.end(), '/', '_');
  dir_ = fs::temp_directory_path() / ("intro_run_" + std::to_string(::getpid()) + "_" + name);
  fs::remove_all(dir_);
  fs::create_directories(dir_);
  fs::current_path(dir_);
  Frames().clear();
}

void RunFixture::TearDown() {
  pc::SetFrameSink(nullptr);
  pc::SetDosFaultHook(nullptr);
  pc::SetTimerHandler(nullptr);
  pc::DetachHost();
  pc::ResetMachine();
  pc::SetPace(pc::Pace::kMachine);
  fs::current_path(old_dir_);
  fs::remove_all(dir_);
  fs::remove(dir_.string() + ".stdout");
}

void RunFixture::PrepareMachine(pc::Pace pace, long esc_after_lens_frames) {
  pc::SetPace(pace);
  pc::ResetMachine();
  intro::ResetIntro();
  pc::KeyboardEscAtSample(esc_after_lens_frames);
  pc::SetFrameSink(KeepFrame);
}

// The program's standard output goes to a file of its own, outside the run's
// directory; a run that fails ends the process here (inside a death test).
void RunFixture::RunToTheEnd() {
  std::fflush(stdout);
  const int saved = ::dup(STDOUT_FILENO);
  const int fd = ::open((dir_.string() + ".stdout").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  ::dup2(fd, STDOUT_FILENO);
  ::close(fd);
  intro::IntroMain();
  std::fflush(stdout);
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
}

std::string RunFixture::Stdout() const {
  std::ifstream in(dir_.string() + ".stdout", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> RunFixture::FilesLeft() const {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void RunFixture::PutFile(const std::string& name, const std::string& bytes) const {
  std::ofstream(dir_ / name, std::ios::binary) << bytes;
}

std::string RunFixture::FileContents(const std::string& name) const {
  std::ifstream in(dir_ / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
