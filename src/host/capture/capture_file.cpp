// SPDX-License-Identifier: GPL-2.0-or-later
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

int CaptureFileCreate(CaptureFile& file, const std::string& path, AtItsName at_name) {
  file.pending.clear();
  return TempOutputCreate(file.out, path, at_name);
}

const char* CaptureFilePut(CaptureFile& file, const void* bytes, size_t size) {
  file.pending.append(static_cast<const char*>(bytes), size);
  return file.pending.size() >= kBlockBytes ? CaptureFileFlush(file) : nullptr;
}

const char* CaptureFileFlush(CaptureFile& file) {
  const int error = WriteAll(file.out.fd, file.pending.data(), file.pending.size());
  file.pending.clear();
  return error ? std::strerror(error) : nullptr;
}

const char* CaptureFilePutAt(CaptureFile& file, const void* bytes, size_t size, int64_t offset) {
  if (const char* cause = CaptureFileFlush(file)) return cause;
  if (::lseek(file.out.fd, static_cast<off_t>(offset), SEEK_SET) < 0) return std::strerror(errno);
  const int error = WriteAll(file.out.fd, bytes, size);
  return error ? std::strerror(error) : nullptr;
}

const char* CaptureFileClose(CaptureFile& file) {
  if (const char* cause = CaptureFileFlush(file)) {
    TempOutputDiscard(file.out);
    return cause;
  }
  const int error = TempOutputCommit(file.out);
  if (error == EEXIST) return "a file of that name appeared; not replaced";
  return error ? std::strerror(error) : nullptr;
}

void CaptureFileRemove(CaptureFile& file) {
  TempOutputDiscard(file.out);
  file.pending.clear();
}

}  // namespace host
