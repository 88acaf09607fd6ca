// SPDX-License-Identifier: GPL-2.0-or-later
// The fuzz targets' entries. Each takes arbitrary bytes, runs one part of the
// program on them and gives back the first fault it saw ("" for none); the
// sanitizers report what the entry cannot see itself. The libFuzzer programs
// (built on request: the `fuzzers` target, scripts/fuzz.sh) and the seeded
// gtest in the normal test run call the same entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

// The LZSS decoder against the plain reference decoder. Byte 0 chooses how
// the reader hands out the stream; the rest is the stream.
std::string LzssOneInput(const uint8_t* data, size_t size);

// The synthesizer under arbitrary register writes and timing: the start
// sample count (4 bytes), then byte pairs, (register, value) for 00h-F5h,
// and (F6h + n, v) to render (v + 1) << n samples.
std::string Opl2OneInput(const uint8_t* data, size_t size);

// The host's option parser: the bytes split at NUL into the arguments.
std::string OptionsOneInput(const uint8_t* data, size_t size);

// The packed-module (.hsp) reader: the bytes are the file.
std::string HspOneInput(const uint8_t* data, size_t size);

// For the libFuzzer programs: a fault ends the run as a crash, with its text.
inline int AbortOnFault(const char* target, const std::string& fault) {
  if (fault.empty()) return 0;
  std::fprintf(stderr, "%s fuzz fault: %s\n", target, fault.c_str());
  std::abort();
}

}  // namespace fuzz
