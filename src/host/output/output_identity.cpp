// SPDX-License-Identifier: GPL-2.0-or-later
// Output identity: paths resolved as far as they exist, compared as text and
// by device and inode.
#include "host/output/output_identity.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <map>
#include <system_error>
#include <utility>

namespace host {
namespace {

struct ResolvedPath {
  std::string path;  // absolute, links resolved as far as it exists, no trailing '/'
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
};

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The path as the kernel would reach it: every symbolic link on the way
// followed, dangling ones included (a link to a name not made yet leads
// where the file would be made), "." and ".." taken as they come. What does
// not exist is kept as it is written.
std::string FollowLinks(const std::string& absolute) {
  constexpr int kMaxLinks = 40;   // as the kernel's limit
  std::vector<std::string> todo;  // the parts still to walk, the next last
  const auto push_parts = [&todo](const std::string& path) {
    std::vector<std::string> parts;
    for (size_t at = 0; at <= path.size();) {
      const size_t slash = std::min(path.find('/', at), path.size());
      if (slash > at) parts.push_back(path.substr(at, slash - at));
      at = slash + 1;
    }
    todo.insert(todo.end(), parts.rbegin(), parts.rend());
  };
  push_parts(absolute);
  std::string done;  // "" is the root
  int links = 0;
  while (!todo.empty()) {
    const std::string part = todo.back();
    todo.pop_back();
    if (part == ".") continue;
    if (part == "..") {
      done.resize(done.rfind('/') == std::string::npos ? 0 : done.rfind('/'));
      continue;
    }
    const std::string next = done + "/" + part;
    char target[PATH_MAX];
    const ssize_t n = links < kMaxLinks ? ::readlink(next.c_str(), target, sizeof target) : -1;
    if (n <= 0 || static_cast<size_t>(n) >= sizeof target) {
      done = next;
      continue;
    }
    ++links;
    const std::string link(target, static_cast<size_t>(n));
    if (link[0] == '/') done.clear();
    push_parts(link);
  }
  return done.empty() ? "/" : done;
}

ResolvedPath Resolve(const std::string& given) {
  ResolvedPath r;
  const std::string path = WithoutTrailingSlashes(given);
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  r.path = FollowLinks(ec ? path : absolute.string());
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    r.exists = true;
    r.device = st.st_dev;
    r.inode = st.st_ino;
  }
  return r;
}

using FileKey = std::pair<dev_t, ino_t>;

// Where each path seen so far stands, and the directories above them.
struct Seen {
  std::map<std::string, size_t> paths;
  std::map<FileKey, size_t> files;
  std::map<std::string, size_t> directories_above;

  std::optional<size_t> SameAs(const ResolvedPath& r) const {
    if (auto at = paths.find(r.path); at != paths.end()) return at->second;
    if (r.exists)
      if (auto at = files.find({r.device, r.inode}); at != files.end()) return at->second;
    return std::nullopt;
  }
  void Add(const ResolvedPath& r, size_t index, bool with_directories) {
    paths.emplace(r.path, index);
    if (r.exists) files.emplace(FileKey{r.device, r.inode}, index);
    if (!with_directories) return;
    for (size_t slash = r.path.rfind('/'); slash != std::string::npos && slash > 0;
         slash = r.path.rfind('/', slash - 1))
      directories_above.emplace(r.path.substr(0, slash), index);
  }
};

// The earlier path that r lies inside, if any.
std::optional<size_t> Around(const Seen& seen, const ResolvedPath& r) {
  for (size_t slash = r.path.rfind('/'); slash != std::string::npos && slash > 0;
       slash = r.path.rfind('/', slash - 1))
    if (auto at = seen.paths.find(r.path.substr(0, slash)); at != seen.paths.end())
      return at->second;
  return std::nullopt;
}

}  // namespace

PathOccupant OccupantOf(const std::string& path) {
  struct stat st;
  if (path.empty() || ::lstat(path.c_str(), &st) != 0) return PathOccupant::kNothing;
  if (S_ISREG(st.st_mode)) return PathOccupant::kRegularFile;
  if (S_ISDIR(st.st_mode)) return PathOccupant::kDirectory;
  if (S_ISLNK(st.st_mode)) return PathOccupant::kSymbolicLink;
  if (S_ISFIFO(st.st_mode)) return PathOccupant::kFifo;
  if (S_ISCHR(st.st_mode)) return PathOccupant::kCharacterDevice;
  if (S_ISBLK(st.st_mode)) return PathOccupant::kBlockDevice;
  return PathOccupant::kSocket;
}

const char* OccupantText(PathOccupant occupant) {
  switch (occupant) {
    case PathOccupant::kNothing:
      return "";
    case PathOccupant::kRegularFile:
      return "a file";
    case PathOccupant::kDirectory:
      return "a directory";
    case PathOccupant::kSymbolicLink:
      return "a symbolic link";
    case PathOccupant::kFifo:
      return "a FIFO";
    case PathOccupant::kCharacterDevice:
      return "a character device";
    case PathOccupant::kBlockDevice:
      return "a block device";
    case PathOccupant::kSocket:
      return "a socket";
  }
  return "not a regular file";
}

std::string NotReplacedText(const std::string& path, const std::string& shown) {
  const std::string& name = shown.empty() ? path : shown;
  const PathOccupant occupant = OccupantOf(path);
  if (occupant == PathOccupant::kNothing || occupant == PathOccupant::kRegularFile)
    return name + " exists; not replaced";
  return name + " is " + OccupantText(occupant) + ", not a regular file; not replaced";
}

std::optional<PathClash> FindOutputClash(const std::vector<std::string>& outputs) {
  Seen seen;
  for (size_t i = 0; i < outputs.size(); ++i) {
    if (outputs[i].empty()) continue;
    const ResolvedPath r = Resolve(outputs[i]);
    if (std::optional<size_t> same = seen.SameAs(r)) return PathClash{*same, i, false};
    if (std::optional<size_t> outer = Around(seen, r)) return PathClash{i, *outer, true};
    if (auto inner = seen.directories_above.find(r.path); inner != seen.directories_above.end())
      return PathClash{inner->second, i, true};
    seen.Add(r, i, true);
  }
  return std::nullopt;
}

std::optional<PathClash> FindOutputAmongInputs(const std::vector<std::string>& outputs,
                                               const std::vector<std::string>& inputs) {
  Seen seen;
  for (size_t i = 0; i < inputs.size(); ++i) {
    if (inputs[i].empty()) continue;
    const ResolvedPath r = Resolve(inputs[i]);
    if (r.exists) seen.Add(r, i, false);
  }
  for (size_t i = 0; i < outputs.size(); ++i) {
    if (outputs[i].empty()) continue;
    if (std::optional<size_t> input = seen.SameAs(Resolve(outputs[i])))
      return PathClash{i, *input, false};
  }
  return std::nullopt;
}

}  // namespace host
