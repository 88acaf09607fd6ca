// The files of a capture.
#include "host/capture/capture_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/output/output_file.h"

namespace host {

int CaptureFileCreate(CaptureFile& file, const std::string& path) {
  file.path = path;
  file.fd = CreateNewFile(path.c_str());
  return file.fd >= 0 ? 0 : errno;
}

const char* CaptureFilePut(CaptureFile& file, const void* bytes, size_t size) {
  const int error = WriteAll(file.fd, bytes, size);
  return error ? std::strerror(error) : nullptr;
}

const char* CaptureFilePutAt(CaptureFile& file, const void* bytes, size_t size, int64_t offset) {
  if (::lseek(file.fd, static_cast<off_t>(offset), SEEK_SET) < 0) return std::strerror(errno);
  return CaptureFilePut(file, bytes, size);
}

const char* CaptureFileClose(CaptureFile& file) {
  const int fd = file.fd;
  file.fd = -1;
  return ::close(fd) == 0 ? nullptr : std::strerror(errno);
}

void CaptureFileRemove(CaptureFile& file) {
  if (file.fd >= 0) ::close(file.fd);
  file.fd = -1;
  if (!file.path.empty()) ::unlink(file.path.c_str());
}

}  // namespace host
