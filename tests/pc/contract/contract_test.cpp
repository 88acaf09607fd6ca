// SPDX-License-Identifier: GPL-2.0-or-later
// The machine's contract on the native machines: the emulated PC with its
// disk over the host's files, and (the same program linked with
// src/host/web/page_disk.cpp) with the page's disk in memory. Each case runs
// on a machine just reset, in a folder of its own; the run's end runs in a
// child process, its standard output and exit code watched.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "pc/contract/contract_cases.h"
#include "pc/machine.h"
#include "support/temp_dir.h"

namespace contract_test {
// A case by its name in the tests' output.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}
}  // namespace contract_test

namespace {

namespace fs = std::filesystem;
using contract_test::Case;

class ContractTest : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    dir_ = test_support::MakeTempDir("contract_test_");
    ASSERT_FALSE(dir_.empty());
    old_dir_ = fs::current_path();
    fs::current_path(dir_);
    pc::ResetMachine();
  }
  void TearDown() override {
    pc::ResetMachine();
    fs::current_path(old_dir_);
    fs::remove_all(dir_);
  }
  fs::path old_dir_, dir_;
};

TEST_P(ContractTest, Holds) {
  const char* broken = GetParam().run();
  EXPECT_STREQ(broken, nullptr);
  // What a passing case wrote it erased; the page's disk writes nothing here.
  EXPECT_TRUE(fs::is_empty(dir_));
}

std::vector<Case> EveryCase() {
  const contract_test::Cases cases = contract_test::AllCases();
  return {cases.first, cases.first + cases.count};
}

INSTANTIATE_TEST_SUITE_P(Machine, ContractTest, testing::ValuesIn(EveryCase()),
                         [](const testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

// Runs EndTheRun(how) in a child; its standard output and exit code.
struct Ending {
  std::string output;
  int exit_code;
};
Ending EndInChild(contract_test::End how) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return {"no pipe", -1};
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(pipe_ends[1], STDOUT_FILENO);
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
    pc::ResetMachine();
    contract_test::EndTheRun(how);
  }
  ::close(pipe_ends[1]);
  Ending ending{"", -1};
  char buffer[256];
  for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
    ending.output.append(buffer, static_cast<size_t>(n));
  ::close(pipe_ends[0]);
  int status = 0;
  if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status))
    ending.exit_code = WEXITSTATUS(status);
  return ending;
}

TEST(ContractEndTest, TheRunEndsWithItsCodeAndNoMoreThanItsLine) {
  struct EndCase {
    contract_test::End how;
    const char* output;
    int exit_code;
  };
  const EndCase cases[] = {
      {contract_test::End::kTerminate, "", contract_test::kTerminateCode},
      {contract_test::End::kRunError, contract_test::kRunErrorLine, contract_test::kRunErrorNumber},
  };
  for (const EndCase& c : cases) {
    const Ending ending = EndInChild(c.how);
    EXPECT_EQ(ending.output, c.output);
    EXPECT_EQ(ending.exit_code, c.exit_code);
  }
}

}  // namespace
