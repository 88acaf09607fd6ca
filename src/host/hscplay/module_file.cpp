// SPDX-License-Identifier: GPL-2.0-or-later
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

// Turns a path into a module in memory, or into a reason for refusing it. LoadModule reads the
// whole file, takes a hint from its extension and hands both to IdentifyModule, which tries the
// plain and the packed reading in an order that depends on the hint. Reasons are the rest of a
// sentence that begins with the file's name, which is why system error texts get a small first
// letter here. ShownName stands apart and makes such a name fit to print.
std::string Lowered(const char* text) {
  std::string s = text;
  if (!s.empty()) s[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[0])));
  return s;
}

// A packed file found by its name may unpack to any module that passes the
// refusals; one found by its content only to the shape the tracker saves.
bool UnpackModule(const std::vector<uint8_t>& file, bool by_content, Module& module,
                  hsc::HspResult& result, hsc::HscRefusal& refusal) {
  // HspUnpack is passed no capacity, so the buffer has the largest size a module may have and is
  // cut to the real size afterwards.
  std::vector<uint8_t> out(hsc::kHscModuleMaxBytes);
  size_t size = 0;
  result = hsc::HspUnpack(file.data(), file.size(), out.data(), &size);
  if (result != hsc::HspResult::kOk) return false;
  out.resize(size);
  refusal = hsc::HscCheckModule(out.data(), out.size());
  if (refusal != hsc::HscRefusal::kNone) return false;
  if (by_content && !hsc::HscHasWholePatterns(out.size())) return false;
  // Only reached when every check has passed: on false the caller's module is untouched, and
  // result and refusal tell which step said no.
  module.bytes = std::move(out);
  module.packed = true;
  return true;
}

// The bytes of the printable character at `at`: printable ASCII, or the
// UTF-8 form of a character from U+00A0 on; 0 for a control character (C0,
// DEL, C1) or a byte that is no UTF-8 (stray, overlong, a surrogate).
size_t PrintableLength(const std::string& text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char first = byte(at);
  if (first >= 0x20 && first < 0x7F) return 1;
  // C0h and C1h could only begin overlong forms, and F5h and up would pass U+10FFFF, so none of
  // them counts as a first byte.
  const size_t length = first >= 0xC2 && first <= 0xDF   ? 2
                        : first >= 0xE0 && first <= 0xEF ? 3
                        : first >= 0xF0 && first <= 0xF4 ? 4
                                                         : 0;
  if (length == 0 || at + length > text.size()) return 0;
  // The mask keeps the payload bits of the first byte: 1Fh, 0Fh or 07h for lengths 2, 3 and 4. C3h
  // A9h gives 3 << 6 | 29h = E9h.
  uint32_t code = first & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    if ((byte(at + k) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(at + k) & 0x3F);
  }
  // Indexed by length. Two bytes could begin at 80h, but the limit is A0h so that the C1 controls
  // are refused too.
  const uint32_t least[] = {0, 0, 0xA0, 0x800, 0x10000};
  if (code < least[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
  return length;
}

// The extension must be passed in lower case and be four characters long with its dot, as the tail
// of the path is cut to that size.
bool NamedWithExtension(const std::string& path, const char* extension) {
  if (path.size() < 4) return false;
  std::string ext = path.substr(path.size() - 4);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == extension;
}

}  // namespace

std::string ShownName(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(path[i]); };
  std::string shown;
  // A refused byte is escaped alone and decoding resumes at the next one, so C2h 85h comes out as
  // \xC2\x85.
  for (size_t i = 0; i < path.size();) {
    const size_t length = PrintableLength(path, i);
    if (length > 0) {
      shown.append(path, i, length);
      i += length;
      continue;
    }
    shown += "\\x";
    shown += kHex[byte(i) >> 4];
    shown += kHex[byte(i) & 0x0F];
    ++i;
  }
  return shown;
}

bool ReadInputFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& why) {
  bytes.clear();
  // O_NOCTTY keeps a terminal named by mistake from becoming the controlling one.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    why = "cannot be opened: " + Lowered(std::strerror(errno));
    return false;
  }
  struct stat st;
  bool ok = false;
  // Asking the open descriptor, not the path, makes sure the file checked is the file read.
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
    // One read may return less than asked for, so it repeats until the end of the file or a full
    // buffer; a signal in between only means another try.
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
  // A failure halfway leaves no partial contents with the caller.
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
    // Either the unpacking itself failed, or it worked and its result was refused; the reason says
    // which.
    why = unpacked != hsc::HspResult::kOk
              ? std::string("is not a packed module: ") + hsc::HspResultText(unpacked)
              : std::string("unpacks to something that is ") + hsc::HscRefusalText(packed_refusal);
    return false;
  }
  // The plain reading comes first, and its refusal is kept: if the packed reading fails as well,
  // this is the reason reported.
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
  // Left here are files that pass the refusals but have neither whole patterns nor a telling name.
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
