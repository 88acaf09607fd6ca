// SPDX-License-Identifier: GPL-2.0-or-later
// A new, empty folder for a test, in the temporary folder ($TMPDIR, else
// /tmp), so that a test run can be given a folder of its own and checked for
// what it leaves there. Empty when none can be made.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace test_support {

inline std::string MakeTempDir(const std::string& prefix) {
  std::error_code error;
  std::string pattern =
      (std::filesystem::temp_directory_path(error) / (prefix + "XXXXXX")).string();
  if (error || !mkdtemp(pattern.data())) return {};
  return pattern;
}

}  // namespace test_support
