// SPDX-License-Identifier: GPL-2.0-or-later
// lzss_pack IN OUT [--size N]: packs a file into an LZS stream, the smallest
// one or one of exactly N bytes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lzss/lzss_encoder.h"

namespace {

constexpr int kUsageError = 2;
constexpr int kPackError = 1;

bool ReadWholeFile(const char* path, std::vector<uint8_t>* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool WriteWholeFile(const char* path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

int Usage() {
  std::fprintf(stderr, "usage: lzss_pack IN OUT [--size N]\n");
  return kUsageError;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) return Usage();
  bool exact = false;
  size_t exact_size = 0;
  if (argc == 5) {
    if (std::strcmp(argv[3], "--size") != 0) return Usage();
    char* end = nullptr;
    const unsigned long long n = std::strtoull(argv[4], &end, 10);
    if (end == argv[4] || *end != '\0') return Usage();
    exact = true;
    exact_size = static_cast<size_t>(n);
  }
  std::vector<uint8_t> data;
  if (!ReadWholeFile(argv[1], &data)) {
    std::fprintf(stderr, "lzss_pack: cannot read %s\n", argv[1]);
    return kPackError;
  }
  const std::vector<uint8_t> best = lzss_tool::PackBest(data);
  std::vector<uint8_t> stream = best;
  if (exact) {
    stream = lzss_tool::PackExact(data, exact_size);
    if (stream.empty()) {
      std::fprintf(stderr, "lzss_pack: no stream of exactly %zu bytes for %s (smallest: %zu)\n",
                   exact_size, argv[1], best.size());
      return kPackError;
    }
  }
  if (stream.empty()) {
    std::fprintf(stderr, "lzss_pack: packing %s failed its check\n", argv[1]);
    return kPackError;
  }
  if (!WriteWholeFile(argv[2], stream)) {
    std::fprintf(stderr, "lzss_pack: cannot write %s\n", argv[2]);
    return kPackError;
  }
  std::printf("%s: %zu bytes -> %zu bytes (smallest %zu)\n", argv[1], data.size(), stream.size(),
              best.size());
  return 0;
}
