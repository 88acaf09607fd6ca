// The files of a capture.
#include "host/capture/capture_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/output/output_file.h"

namespace host {
namespace {

constexpr size_t kBlockBytes = 4096;

}  // namespace

int CaptureFileCreate(CaptureFile& file, const std::string& path) {
  file.path = path;
  file.pending.clear();
  file.fd = CreateNewFile(path.c_str());
  return file.fd >= 0 ? 0 : errno;
}

const char* CaptureFilePut(CaptureFile& file, const void* bytes, size_t size) {
  file.pending.append(static_cast<const char*>(bytes), size);
  return file.pending.size() >= kBlockBytes ? CaptureFileFlush(file) : nullptr;
}

const char* CaptureFileFlush(CaptureFile& file) {
  const int error = WriteAll(file.fd, file.pending.data(), file.pending.size());
  file.pending.clear();
  return error ? std::strerror(error) : nullptr;
}

const char* CaptureFilePutAt(CaptureFile& file, const void* bytes, size_t size, int64_t offset) {
  if (const char* cause = CaptureFileFlush(file)) return cause;
  if (::lseek(file.fd, static_cast<off_t>(offset), SEEK_SET) < 0) return std::strerror(errno);
  const int error = WriteAll(file.fd, bytes, size);
  return error ? std::strerror(error) : nullptr;
}

const char* CaptureFileClose(CaptureFile& file) {
  const char* cause = CaptureFileFlush(file);
  const int fd = file.fd;
  file.fd = -1;
  if (::close(fd) != 0 && !cause) cause = std::strerror(errno);
  return cause;
}

void CaptureFileRemove(CaptureFile& file) {
  if (file.fd >= 0) ::close(file.fd);
  file.fd = -1;
  file.pending.clear();
  if (!file.path.empty()) ::unlink(file.path.c_str());
}

}  // namespace host
