// SPDX-License-Identifier: GPL-2.0-or-later
// The encoder module's folders, from the program's location and the build's.
#include "host/video/encoder_location.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>

namespace host {
namespace {

std::string Normal(const std::filesystem::path& folder) {
  // Works on the text alone, without following links. "/opt/x/lib/.." becomes "/opt/x/", whose
  // last slash has to go for equal folders to compare equal; "/" itself stays.
  std::string text = folder.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace

std::vector<std::string> EncoderModuleFolders(const std::string& program,
                                              const std::string& installed_relative,
                                              const std::string& installed_absolute) {
  std::vector<std::string> folders;
  const auto add = [&](const std::string& folder) {
    // A repeat keeps its first, preferred place in the search order.
    if (std::find(folders.begin(), folders.end(), folder) == folders.end())
      folders.push_back(folder);
  };
  if (!program.empty()) {
    const std::filesystem::path own = std::filesystem::path(program).parent_path();
    add(Normal(own));
    // From /opt/x/bin, "../lib" gives /opt/x/lib. An empty relative path gives the program's own
    // folder again, which `add` drops.
    add(Normal(own / installed_relative));
  }
  if (!installed_absolute.empty()) add(Normal(installed_absolute));
  return folders;
}

std::string FindEncoderModule(const std::vector<std::string>& folders, const std::string& file) {
  for (const std::string& folder : folders) {
    const std::string path = folder + "/" + file;
    // F_OK asks only whether the name exists, so a file that is there but cannot be loaded still
    // ends the search.
    if (::access(path.c_str(), F_OK) == 0) return path;
  }
  return "";
}

}  // namespace host
