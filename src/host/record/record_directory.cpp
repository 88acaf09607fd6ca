// The directory a recording goes into.
#include "host/record/record_directory.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace host {
namespace {

// Makes path and each missing parent, noting what it made; on failure what
// it made is taken away again.
bool MakeDirectories(RecordDirectory& claimed, std::error_code& ec) {
  std::vector<std::filesystem::path> missing;  // innermost first
  for (std::filesystem::path p = claimed.path; !p.empty(); p = p.parent_path()) {
    std::error_code status_ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(p, status_ec))) break;
    missing.push_back(p);
    if (p == p.parent_path()) break;
  }
  for (auto p = missing.rbegin(); p != missing.rend(); ++p) {
    if (std::filesystem::create_directory(*p, ec)) {
      claimed.made_dirs.push_back(p->string());
    } else if (ec) {
      RemoveMadeDirectories(claimed);
      return false;
    }
  }
  return true;
}

}  // namespace

bool ClaimRecordDirectory(const std::string& dir, RecordDirectory* claimed) {
  *claimed = RecordDirectory{};
  std::string path = dir;
  while (path.size() > 1 && path.back() == '/') path.pop_back();  // "link/" would follow it
  if (path.empty()) {
    std::fprintf(stderr, "intro: --record: the directory name is empty\n");
    return false;
  }
  claimed->path = path;
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, ec);
  const char* refusal = nullptr;
  if (std::filesystem::is_symlink(status)) {
    refusal = "is a symbolic link";
  } else if (std::filesystem::exists(status) && !std::filesystem::is_directory(status)) {
    refusal = "is not a directory";
  } else if (std::filesystem::exists(status)) {
    const bool empty = std::filesystem::is_empty(path, ec);
    if (ec)
      refusal = "cannot be read";
    else if (!empty)
      refusal = "is not empty";
  } else if (!MakeDirectories(*claimed, ec)) {
    std::fprintf(stderr, "intro: --record: cannot create %s: %s\n", path.c_str(),
                 ec.message().c_str());
    return false;
  }
  if (refusal) {
    std::fprintf(stderr, "intro: --record: %s %s\n", path.c_str(), refusal);
    return false;
  }
  return true;
}

void RemoveMadeDirectories(RecordDirectory& claimed) {
  for (auto made = claimed.made_dirs.rbegin(); made != claimed.made_dirs.rend(); ++made)
    ::rmdir(made->c_str());
  claimed.made_dirs.clear();
}

}  // namespace host
