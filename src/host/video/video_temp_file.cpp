// Temporary video names, and the removal of those that dead runs left.
#include "host/video/video_temp_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace host {
namespace {

constexpr char kTempSuffix[] = ".part";
constexpr size_t kExtensionBytes = 4;  // ".avi", ".mp4"
constexpr size_t kMaxPidDigits = 10;
// A writer changes its file at every frame: one untouched this long has
// no writer, whatever its process number says.
constexpr time_t kStaleAfterSeconds = 60;

uint32_t Fnv1a32(const std::string& text) {
  uint32_t hash = 2'166'136'261u;
  for (unsigned char c : text) hash = (hash ^ c) * 16'777'619u;
  return hash;
}

bool EndsWith(const std::string& text, const char* end) {
  const size_t n = std::strlen(end);
  return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

// The first `bytes` of text, backed off so as not to split a UTF-8 character.
std::string CutAt(const std::string& text, size_t bytes) {
  if (bytes >= text.size()) return text;
  while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
  return text.substr(0, bytes);
}

bool ProcessIsGone(long pid) {
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Empty (killed before the header went out) or begun as the container of
// its kind.
bool LooksLikeOurVideo(int fd, off_t size, VideoKind kind) {
  if (size == 0) return true;
  unsigned char head[12] = {};
  if (::pread(fd, head, sizeof head, 0) != static_cast<ssize_t>(sizeof head)) return false;
  if (kind == VideoKind::kLossless)
    return std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "AVI ", 4) == 0;
  return std::memcmp(head + 4, "ftyp", 4) == 0;
}

bool IsStale(int dir_fd, const std::string& name, VideoKind kind) {
  const int fd = ::openat(dir_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  const bool stale = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                     st.st_mtime <= std::time(nullptr) - kStaleAfterSeconds &&
                     LooksLikeOurVideo(fd, st.st_size, kind);
  ::close(fd);
  return stale;
}

}  // namespace

std::string VideoTempName(const std::string& base_name, long pid, long name_max) {
  const std::string tail = "." + std::to_string(pid) + kTempSuffix;
  const std::string plain = "." + base_name + tail;
  if (static_cast<long>(plain.size()) <= name_max) return plain;
  const std::string extension = base_name.size() >= kExtensionBytes
                                    ? base_name.substr(base_name.size() - kExtensionBytes)
                                    : std::string();
  char hash[16];
  std::snprintf(hash, sizeof hash, "~%08x", static_cast<unsigned>(Fnv1a32(base_name)));
  const std::string end = hash + extension + tail;
  const long room = name_max - 1 - static_cast<long>(end.size());
  return "." + CutAt(base_name, room > 0 ? static_cast<size_t>(room) : 0) + end;
}

bool IsVideoTempName(const std::string& name, long* pid, VideoKind* kind) {
  if (name.empty() || name[0] != '.' || !EndsWith(name, kTempSuffix)) return false;
  const std::string stem = name.substr(1, name.size() - 1 - std::strlen(kTempSuffix));
  const size_t dot = stem.rfind('.');
  if (dot == std::string::npos) return false;
  const std::string digits = stem.substr(dot + 1);
  if (digits.empty() || digits.size() > kMaxPidDigits || digits[0] == '0') return false;
  long value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  const std::string video = stem.substr(0, dot);
  if (video.size() <= kExtensionBytes || VideoKindOfPath(video) == VideoKind::kNone) return false;
  *pid = value;
  *kind = VideoKindOfPath(video);
  return true;
}

void RemoveStaleVideoTemps(const std::string& dir, const std::string& label) {
  DIR* listing = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!listing) return;
  const int dir_fd = ::dirfd(listing);
  std::vector<std::string> removed;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    long pid = 0;
    VideoKind kind = VideoKind::kNone;
    if (!IsVideoTempName(name, &pid, &kind) || pid == ::getpid() || !ProcessIsGone(pid)) continue;
    if (!IsStale(dir_fd, name, kind)) continue;
    if (::unlinkat(dir_fd, name.c_str(), 0) == 0) removed.push_back(dir + name);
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
