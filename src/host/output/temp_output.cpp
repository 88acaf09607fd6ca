// SPDX-License-Identifier: GPL-2.0-or-later
// Temporary output names, their arrival under the name asked for, and the
// removal of those that dead runs left.
#include "host/output/temp_output.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "host/output/output_file.h"

namespace host {
namespace {

constexpr char kTempSuffix[] = ".part";
constexpr size_t kMaxKeptExtensionBytes = 8;  // ".avi", ".wav", ".opl-log"
constexpr size_t kMaxPidDigits = 10;
// A writer that is not locked out changes its file as it goes: one
// untouched this long has no writer, whatever its process number says.
constexpr time_t kStaleAfterSeconds = 60;
constexpr size_t kHeadBytes = 64;

uint32_t Fnv1a32(const std::string& text) {
  uint32_t hash = 2'166'136'261u;
  for (unsigned char c : text) hash = (hash ^ c) * 16'777'619u;
  return hash;
}

bool EndsWith(const std::string& text, const char* end) {
  const size_t n = std::strlen(end);
  return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

// ".avi" of "show.AVI", lower case; "" when there is none worth keeping.
std::string ExtensionOf(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0 || name.size() - dot > kMaxKeptExtensionBytes)
    return std::string();
  std::string extension = name.substr(dot);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

// The first `bytes` of text, backed off so as not to split a UTF-8 character.
std::string CutAt(const std::string& text, size_t bytes) {
  if (bytes >= text.size()) return text;
  while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
  return text.substr(0, bytes);
}

std::string BaseNameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool ProcessIsGone(long pid) {
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// The start of a register log's first line, "TICK RR VV SAMPLE\n", as far
// as `head` goes.
bool BeginsAsRegisterLog(const unsigned char* head, size_t size) {
  // Each field: the kind of its characters and how many (0: one or more).
  struct Field {
    bool hex;
    int length;
  };
  constexpr Field kFields[] = {{false, 0}, {true, 2}, {true, 2}, {false, 0}};
  size_t at = 0;
  for (size_t f = 0; f < std::size(kFields); ++f) {
    int n = 0;
    while (at < size && (kFields[f].hex ? std::isxdigit(head[at]) && !std::islower(head[at])
                                        : std::isdigit(head[at]))) {
      ++at;
      ++n;
    }
    if (at == size) return true;
    if (n == 0 || (kFields[f].length && n != kFields[f].length)) return false;
    const unsigned char separator = f + 1 < std::size(kFields) ? ' ' : '\n';
    if (head[at++] != separator) return false;
    if (at == size) return true;
  }
  return true;
}

// Begun as a file of ours: of the kind the extension says, any of them for
// another extension.
bool BeginsAsOurs(const unsigned char* head, size_t size, const std::string& extension) {
  const auto at = [&](size_t offset, const char* tag) {
    return size >= offset + std::strlen(tag) &&
           std::memcmp(head + offset, tag, std::strlen(tag)) == 0;
  };
  const bool avi = at(0, "RIFF") && at(8, "AVI ");
  const bool mp4 = at(4, "ftyp");
  const bool wav = at(0, "RIFF") && at(8, "WAVE");
  const bool vgm = at(0, "Vgm ");
  const bool dro = at(0, "DBRAWOPL");
  const bool log = BeginsAsRegisterLog(head, size);
  if (extension == ".avi") return avi;
  if (extension == ".mp4") return mp4;
  if (extension == ".wav") return wav;
  if (extension == ".vgm") return vgm;
  if (extension == ".dro") return dro;
  if (extension == ".txt" || extension == ".log") return log;
  return avi || mp4 || wav || vgm || dro || log;
}

// The writer's lock; false when another process holds it (its writer
// lives).
bool TryLock(int fd) {
  int result;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

bool OwnedAndOld(const struct stat& st) {
  return st.st_uid == ::geteuid() && st.st_mtime <= std::time(nullptr) - kStaleAfterSeconds;
}

bool IsStaleFile(int dir_fd, const std::string& name, const std::string& output_name) {
  const int fd = ::openat(dir_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool stale = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && OwnedAndOld(st) && TryLock(fd);
  if (stale && st.st_size > 0) {
    unsigned char head[kHeadBytes] = {};
    const ssize_t n = ::pread(fd, head, sizeof head, 0);
    stale = n > 0 && BeginsAsOurs(head, static_cast<size_t>(n), ExtensionOf(output_name));
  }
  ::close(fd);
  return stale;
}

// A directory of ours: every entry a regular file `entries` accepts,
// untouched for a minute; removed with them. False (nothing removed) when
// it is not.
bool RemoveStaleDirectory(int dir_fd, const std::string& name, TempEntryCheck entries) {
  if (!entries) return false;
  const int fd = ::openat(dir_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !OwnedAndOld(st) || !TryLock(fd)) {
    ::close(fd);
    return false;
  }
  const int listing_fd = ::dup(fd);
  DIR* listing = listing_fd >= 0 ? ::fdopendir(listing_fd) : nullptr;
  if (!listing) {
    if (listing_fd >= 0) ::close(listing_fd);
    ::close(fd);
    return false;
  }
  std::vector<std::string> names;
  bool ours = true;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string entry_name = entry->d_name;
    if (entry_name == "." || entry_name == "..") continue;
    struct stat est;
    if (!entries(entry_name) || ::fstatat(fd, entry_name.c_str(), &est, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(est.st_mode) || !OwnedAndOld(est)) {
      ours = false;
      break;
    }
    names.push_back(entry_name);
  }
  ::closedir(listing);
  if (ours)
    for (const std::string& entry_name : names) ::unlinkat(fd, entry_name.c_str(), 0);
  ::close(fd);
  return ours && ::unlinkat(dir_fd, name.c_str(), AT_REMOVEDIR) == 0;
}

// How many other names a commit tries when the one asked for was taken.
constexpr int kAnotherNameTries = 10;

// Gives the complete output its name, never over anything standing there.
int MoveToFreeName(const std::string& from, const std::string& to, bool directory) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the no-replace rename: a hard link fails on an
  // existing name just as well. A directory has no second link: the name is
  // looked at just before.
  if (directory) {
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  }
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

// In place of what stands at `to` when that is what may be replaced there
// (a regular file, an empty directory; the kernel refuses a directory that
// is no longer empty); otherwise as MoveToFreeName.
int MoveOver(const std::string& from, const std::string& to, AtItsName at_name) {
  struct stat st;
  if (::lstat(to.c_str(), &st) != 0)
    return MoveToFreeName(from, to, at_name == AtItsName::kEmptyDirectory);
  const bool may_replace =
      at_name == AtItsName::kRegularFile ? S_ISREG(st.st_mode) : S_ISDIR(st.st_mode);
  if (!may_replace) return EEXIST;
  if (::rename(from.c_str(), to.c_str()) == 0) return 0;
  return errno == ENOTEMPTY ? EEXIST : errno;
}

// Whether what stands at path (if anything) may be taken over.
int RoomAt(const std::string& path, AtItsName at_name) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
  if (at_name == AtItsName::kRegularFile && S_ISREG(st.st_mode)) return 0;
  if (at_name == AtItsName::kEmptyDirectory && S_ISDIR(st.st_mode)) return 0;
  return EEXIST;
}

std::string TempPathFor(const std::string& path) {
  const std::string dir = DirectoryOf(path);
  const long name_max = ::pathconf(dir.empty() ? "." : dir.c_str(), _PC_NAME_MAX);
  return dir + TempOutputName(BaseNameOf(path), ::getpid(), name_max > 0 ? name_max : NAME_MAX);
}

}  // namespace

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string TempOutputName(const std::string& base_name, long pid, long name_max) {
  const std::string tail = "." + std::to_string(pid) + kTempSuffix;
  const std::string plain = "." + base_name + tail;
  if (static_cast<long>(plain.size()) <= name_max) return plain;
  const size_t dot = base_name.rfind('.');
  const std::string extension =
      dot != std::string::npos && base_name.size() - dot <= kMaxKeptExtensionBytes
          ? base_name.substr(dot)
          : std::string();
  char hash[16];
  std::snprintf(hash, sizeof hash, "~%08x", static_cast<unsigned>(Fnv1a32(base_name)));
  const std::string end = hash + extension + tail;
  const long room = name_max - 1 - static_cast<long>(end.size());
  return "." + CutAt(base_name, room > 0 ? static_cast<size_t>(room) : 0) + end;
}

bool IsTempOutputName(const std::string& name, long* pid, std::string* output_name) {
  if (name.empty() || name[0] != '.' || !EndsWith(name, kTempSuffix)) return false;
  const std::string stem = name.substr(1, name.size() - 1 - std::strlen(kTempSuffix));
  const size_t dot = stem.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;
  const std::string digits = stem.substr(dot + 1);
  if (digits.empty() || digits.size() > kMaxPidDigits || digits[0] == '0') return false;
  long value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  *pid = value;
  *output_name = stem.substr(0, dot);
  return true;
}

int TempOutputCreate(TempOutput& out, const std::string& path, AtItsName at_name) {
  out = TempOutput{};
  out.path = path;
  out.at_name = at_name;
  if (const int error = RoomAt(path, at_name)) return error;
  out.temp_path = TempPathFor(path);
  out.fd = CreateNewFile(out.temp_path.c_str());
  if (out.fd < 0) {
    const int error = errno;
    out.temp_path.clear();
    return error;
  }
  TryLock(out.fd);
  return 0;
}

int TempOutputCreateDirectory(TempOutput& out, const std::string& path, AtItsName at_name) {
  out = TempOutput{};
  out.path = path;
  out.at_name = at_name;
  out.directory = true;
  if (const int error = RoomAt(path, at_name)) return error;
  out.temp_path = TempPathFor(path);
  if (::mkdir(out.temp_path.c_str(), 0777) != 0) {
    const int error = errno;
    out.temp_path.clear();
    return error;
  }
  out.lock_fd = ::open(out.temp_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (out.lock_fd >= 0) TryLock(out.lock_fd);
  return 0;
}

int TempOutputCommit(TempOutput& out) {
  int error = 0;
  if (out.fd >= 0 && ::close(out.fd) != 0) error = errno;
  out.fd = -1;
  if (error == 0)
    error = out.at_name == AtItsName::kNothing
                ? MoveToFreeName(out.temp_path, out.path, out.directory)
                : MoveOver(out.temp_path, out.path, out.at_name);
  for (int tries = 0; error == EEXIST && out.another_name && tries < kAnotherNameTries; ++tries) {
    std::string name = out.another_name();
    if (name.empty()) break;
    out.path = std::move(name);
    error = MoveToFreeName(out.temp_path, out.path, out.directory);
  }
  if (error != 0) {
    if (out.directory) return error;  // the caller empties it, then discards it
    TempOutputDiscard(out);
  }
  if (out.lock_fd >= 0) ::close(out.lock_fd);
  out.lock_fd = -1;
  out.temp_path.clear();
  return error;
}

void TempOutputDiscard(TempOutput& out) {
  if (out.fd >= 0) ::close(out.fd);
  out.fd = -1;
  if (!out.temp_path.empty()) {
    if (out.directory)
      ::rmdir(out.temp_path.c_str());
    else
      ::unlink(out.temp_path.c_str());
  }
  if (out.lock_fd >= 0) ::close(out.lock_fd);
  out.lock_fd = -1;
  out.temp_path.clear();
}

void RemoveStaleTempOutputs(const std::string& dir, const std::string& label,
                            TempEntryCheck directory_entries) {
  DIR* listing = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!listing) return;
  const int dir_fd = ::dirfd(listing);
  std::vector<std::string> removed;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    long pid = 0;
    std::string output_name;
    if (!IsTempOutputName(name, &pid, &output_name) || pid == ::getpid() || !ProcessIsGone(pid))
      continue;
    struct stat st;
    if (::fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      if (RemoveStaleDirectory(dir_fd, name, directory_entries)) removed.push_back(dir + name);
    } else if (IsStaleFile(dir_fd, name, output_name) && ::unlinkat(dir_fd, name.c_str(), 0) == 0) {
      removed.push_back(dir + name);
    }
  }
  ::closedir(listing);
  if (removed.empty()) return;
  std::string names;
  for (const std::string& r : removed) names += (names.empty() ? "" : ", ") + r;
  if (removed.size() == 1)
    std::fprintf(stderr, "%s: removed %s, left unfinished by a run that no longer runs\n",
                 label.c_str(), names.c_str());
  else
    std::fprintf(stderr, "%s: removed %zu files left unfinished by runs that no longer run: %s\n",
                 label.c_str(), removed.size(), names.c_str());
}

}  // namespace host
