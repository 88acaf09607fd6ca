// Module files: read without blocking, refused with a reason, unpacked.
#include "host/hscplay/module_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "hsc/hsc_check.h"
#include "hsc/hsc_packed.h"

namespace hscplay {
namespace {

std::string Lowered(const char* text) {
  std::string s = text;
  if (!s.empty()) s[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[0])));
  return s;
}

// A packed file found by its name may unpack to any module that passes the
// refusals; one found by its content only to the shape the tracker saves.
bool UnpackModule(const std::vector<uint8_t>& file, bool by_content, Module& module,
                  hsc::HspResult& result, hsc::HscRefusal& refusal) {
  std::vector<uint8_t> out(hsc::kHscModuleMaxBytes);
  size_t size = 0;
  result = hsc::HspUnpack(file.data(), file.size(), out.data(), &size);
  if (result != hsc::HspResult::kOk) return false;
  out.resize(size);
  refusal = hsc::HscCheckModule(out.data(), out.size());
  if (refusal != hsc::HscRefusal::kNone) return false;
  if (by_content && !hsc::HscHasWholePatterns(out.size())) return false;
  module.bytes = std::move(out);
  module.packed = true;
  return true;
}

bool NamedWithExtension(const std::string& path, const char* extension) {
  if (path.size() < 4) return false;
  std::string ext = path.substr(path.size() - 4);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == extension;
}

}  // namespace

bool ReadInputFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& why) {
  bytes.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    why = "cannot be opened: " + Lowered(std::strerror(errno));
    return false;
  }
  struct stat st;
  bool ok = false;
  if (::fstat(fd, &st) != 0) {
    why = "cannot be read: " + Lowered(std::strerror(errno));
  } else if (S_ISDIR(st.st_mode)) {
    why = "is a directory, not a module";
  } else if (!S_ISREG(st.st_mode)) {
    why = S_ISFIFO(st.st_mode) ? "is a FIFO, not a regular file"
                               : "is a device or socket, not a regular file";
  } else if (static_cast<uint64_t>(st.st_size) > kMaxFileBytes) {
    why = "is over the 1 MiB limit for a module";
  } else {
    // One byte more than the limit shows a file that grew while read.
    bytes.resize(kMaxFileBytes + 1);
    size_t have = 0;
    ok = true;
    while (have < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        why = "cannot be read: " + Lowered(std::strerror(errno));
        ok = false;
        break;
      }
      if (n == 0) break;
      have += static_cast<size_t>(n);
    }
    bytes.resize(have);
    if (ok && have > kMaxFileBytes) {
      why = "is over the 1 MiB limit for a module";
      ok = false;
    } else if (ok && have == 0) {
      why = "is empty";
      ok = false;
    }
  }
  ::close(fd);
  if (!ok) bytes.clear();
  return ok;
}

bool NamedPacked(const std::string& path) {
  return NamedWithExtension(path, ".hsp");
}

bool NamedPlain(const std::string& path) {
  return NamedWithExtension(path, ".hsc");
}

bool IdentifyModule(const std::vector<uint8_t>& file, ModuleName name, Module& module,
                    std::string& why) {
  hsc::HspResult unpacked = hsc::HspResult::kOk;
  hsc::HscRefusal packed_refusal = hsc::HscRefusal::kNone;
  if (name == ModuleName::kPacked) {
    if (UnpackModule(file, false, module, unpacked, packed_refusal)) return true;
    why = unpacked != hsc::HspResult::kOk
              ? std::string("is not a packed module: ") + hsc::HspResultText(unpacked)
              : std::string("unpacks to something that is ") + hsc::HscRefusalText(packed_refusal);
    return false;
  }
  const hsc::HscRefusal refusal = hsc::HscCheckModule(file.data(), file.size());
  if (refusal == hsc::HscRefusal::kNone && hsc::HscHasWholePatterns(file.size())) {
    module.bytes = file;
    module.packed = false;
    return true;
  }
  if (UnpackModule(file, true, module, unpacked, packed_refusal)) return true;
  if (refusal != hsc::HscRefusal::kNone) {
    why = std::string("is ") + hsc::HscRefusalText(refusal);
    return false;
  }
  // There is no magic number: without the name, only the tracker's own shape
  // tells a module from a file that happens to pass the refusals.
  if (name == ModuleName::kPlain) {
    module.bytes = file;
    module.packed = false;
    return true;
  }
  why =
      "is not an HSC-Tracker module: its patterns are not whole, as the tracker saves them, and "
      "its name does not end in .hsc";
  return false;
}

bool LoadModule(const std::string& path, Module& module, std::string& why) {
  std::vector<uint8_t> file;
  if (!ReadInputFile(path, file, why)) return false;
  const ModuleName name = NamedPacked(path)  ? ModuleName::kPacked
                          : NamedPlain(path) ? ModuleName::kPlain
                                             : ModuleName::kOther;
  return IdentifyModule(file, name, module, why);
}

}  // namespace hscplay
