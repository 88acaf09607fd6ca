// SPDX-License-Identifier: GPL-2.0-or-later
// The directory a recording goes into.
#include "host/record/record_directory.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "host/output/program_name.h"

namespace host {
namespace {

constexpr size_t kFrameDigits = 6;

// Makes each missing parent of path, noting what it made; on failure what
// it made is taken away again.
bool MakeParents(RecordDirectory& claimed, std::error_code& ec) {
  std::vector<std::filesystem::path> missing;  // innermost first
  for (std::filesystem::path p = std::filesystem::path(claimed.path).parent_path(); !p.empty();
       p = p.parent_path()) {
    std::error_code status_ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(p, status_ec))) break;
    missing.push_back(p);
    if (p == p.parent_path()) break;
  }
  for (auto p = missing.rbegin(); p != missing.rend(); ++p) {
    if (std::filesystem::create_directory(*p, ec)) {
      claimed.made_dirs.push_back(p->string());
    } else if (ec) {
      RemoveRecordDirectory(claimed);
      return false;
    }
  }
  return true;
}

bool IsFrameName(const std::string& name) {
  const size_t dot = name.find('.');
  if (dot != kFrameDigits) return false;
  for (size_t i = 0; i < dot; ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  const std::string extension = name.substr(dot);
  return extension == ".png" || extension == ".vram";
}

bool OnOneFileSystem(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

}  // namespace

bool IsRecordingEntry(const std::string& name) {
  long pid = 0;
  std::string output_name;
  return IsFrameName(name) || name == "frames.tsv" || name == "music.wav" ||
         (IsTempOutputName(name, &pid, &output_name) && output_name == "music.wav");
}

bool ClaimRecordDirectory(const std::string& dir, RecordDirectory* claimed) {
  *claimed = RecordDirectory{};
  std::string path = dir;
  while (path.size() > 1 && path.back() == '/') path.pop_back();  // "link/" would follow it
  if (path.empty()) {
    Say("--record: the directory name is empty");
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
  } else if (!MakeParents(*claimed, ec)) {
    std::fprintf(stderr, "%s: --record: cannot create %s: %s\n", ProgramName(), path.c_str(),
                 ec.message().c_str());
    return false;
  }
  if (refusal) {
    std::fprintf(stderr, "%s: --record: %s %s\n", ProgramName(), path.c_str(), refusal);
    return false;
  }
  const bool existed = std::filesystem::exists(status);
  const int error = TempOutputCreateDirectory(claimed->out, path, AtItsName::kEmptyDirectory);
  if (existed && (error == EACCES || error == EPERM || error == EROFS)) {
    claimed->written = path;  // a folder the intro may not write beside
  } else if (error) {
    std::fprintf(stderr, "%s: --record: cannot create %s: %s\n", ProgramName(), path.c_str(),
                 error == EEXIST ? "it appeared meanwhile" : std::strerror(error));
    RemoveRecordDirectory(*claimed);
    return false;
  } else if (existed && !OnOneFileSystem(claimed->out.temp_path, path)) {
    TempOutputDiscard(claimed->out);  // a mount point: no rename reaches it
    claimed->written = path;
  } else {
    claimed->written = claimed->out.temp_path;
  }
  RemoveStaleTempOutputs(DirectoryOf(path), "vitreous", IsRecordingEntry);
  return true;
}

int CommitRecordDirectory(RecordDirectory& claimed) {
  if (claimed.written == claimed.path) return 0;
  const int error = TempOutputCommit(claimed.out);
  if (error == 0) claimed.made_dirs.clear();
  return error;
}

void RemoveRecordDirectory(RecordDirectory& claimed) {
  const std::string written = claimed.written;
  if (!written.empty())
    if (DIR* listing = ::opendir(written.c_str())) {
      while (const dirent* entry = ::readdir(listing))
        if (IsRecordingEntry(entry->d_name)) ::unlink((written + "/" + entry->d_name).c_str());
      ::closedir(listing);
    }
  TempOutputDiscard(claimed.out);
  for (auto made = claimed.made_dirs.rbegin(); made != claimed.made_dirs.rend(); ++made)
    ::rmdir(made->c_str());
  claimed.made_dirs.clear();
}

}  // namespace host
