// SPDX-License-Identifier: GPL-2.0-or-later
// The LZSS stream decoder: its blocks, its two buffered steps, and the loop.
#include "lzss/lzss.h"

#include <cstddef>
#include <cstring>

#include "lzss/lzss_format.h"
#include "pc/contract/machine.h"

namespace lzss {

namespace {

constexpr uint16_t kBufferBytes = kLzssBlockBytes;
// The ring block has room for one reference past its end, but every position
// is masked, so only its first 4096 bytes are ever addressed.
constexpr size_t kRingBlockBytes = kLzssRingPositions + kLzssMaxReferenceLength - 1;
// Held from LzssInit to LzssDone but never touched: they count toward the
// memory that the decoder holds, 45,591 bytes in all.
constexpr size_t kSpareBlockBytes[] = {8194, 8194, 8706};
constexpr size_t kSpareBlockCount = sizeof kSpareBlockBytes / sizeof kSpareBlockBytes[0];

// Eight ones above the flag byte mark how many of its bits are left.
constexpr uint16_t kFlagsLeftMask = 0xFF00;
constexpr uint16_t kLiteralFlag = 0x0001;

constexpr uint16_t kHeapOverflowError = 203;
// The six blocks in the order they are obtained; a failed one is named by its
// place in this order, from 1.
constexpr size_t kInputBlock = 0;
constexpr size_t kOutputBlock = 1;
constexpr size_t kRingBlock = 2;
constexpr size_t kFirstSpareBlock = 3;
constexpr size_t kBlockBytes[] = {kBufferBytes,        kBufferBytes,        kRingBlockBytes,
                                  kSpareBlockBytes[0], kSpareBlockBytes[1], kSpareBlockBytes[2]};
constexpr size_t kBlockCount = sizeof kBlockBytes / sizeof kBlockBytes[0];

static_assert(kBufferBytes == 8192);
static_assert(kRingBlockBytes == 4113);
static_assert(kSpareBlockCount == 3);
static_assert(kBlockCount == kFirstSpareBlock + kSpareBlockCount);
static_assert(2 * kBufferBytes + kRingBlockBytes == 20'497);
static_assert(2 * kBufferBytes + kRingBlockBytes + kSpareBlockBytes[0] + kSpareBlockBytes[1] +
                  kSpareBlockBytes[2] ==
              45'591);

struct LzssState {
  bool ready;
  uint8_t* input;
  uint16_t input_count;  // valid bytes, as the last read gave them
  uint16_t input_index;  // next byte to take
  uint8_t* output;
  uint16_t output_index;  // bytes waiting for the write operation
  uint8_t* ring;
  void* spare[kSpareBlockCount];
  LzssReadOp read;
  LzssWriteOp write;
  void* context;  // handed to both
};
LzssState g_lzss{};

// False at the end of the input.
bool FetchByte(uint8_t* byte) {
  LzssState& s = g_lzss;
  if (s.input_index < s.input_count) {
    *byte = s.input[s.input_index++];
    return true;
  }
  uint16_t count = 0;
  s.read(s.context, s.input, &count);
  // A reader that claims more than the buffer holds gets no read past it.
  s.input_count = count < kBufferBytes ? count : kBufferBytes;
  if (s.input_count == 0) return false;
  *byte = s.input[0];
  s.input_index = 1;
  return true;
}

void FlushOutput() {
  uint16_t written = 0;
  g_lzss.write(g_lzss.context, g_lzss.output, g_lzss.output_index, &written);
}

void EmitByte(uint8_t c) {
  LzssState& s = g_lzss;
  s.output[s.output_index++] = c;
  if (s.output_index == kBufferBytes) {
    FlushOutput();
    s.output_index = 0;
  }
}

// Runs until the input ends; an item cut short by the end produces nothing.
void DecodeLoop() {
  uint8_t* const ring = g_lzss.ring;
  uint16_t r = kLzssInitialRingPosition;
  uint16_t flags = 0;
  for (;;) {
    flags >>= 1;
    if ((flags & kFlagsLeftMask) == 0) {
      uint8_t flag_byte;
      if (!FetchByte(&flag_byte)) return;
      flags = kFlagsLeftMask | flag_byte;
    }
    if (flags & kLiteralFlag) {
      uint8_t c;
      if (!FetchByte(&c)) return;
      ring[r] = c;
      r = (r + 1) & kLzssRingMask;
      EmitByte(c);
      continue;
    }
    uint8_t b0;
    uint8_t b1;
    if (!FetchByte(&b0)) return;
    if (!FetchByte(&b1)) return;
    uint16_t p = static_cast<uint16_t>(b0 | ((b1 >> kLzssSourceHighShift) << 8));
    // Byte by byte, so a reference may copy what it has just produced.
    for (unsigned n = (b1 & kLzssLengthFieldMask) + kLzssMinReferenceLength; n > 0; --n) {
      p &= kLzssRingMask;
      const uint8_t c = ring[p];
      ring[r] = c;
      r = (r + 1) & kLzssRingMask;
      EmitByte(c);
      ++p;
    }
  }
}

// Obtains the six blocks in order; 0, or the number of the block that could
// not be had, with every block obtained before it released again.
uint16_t ObtainBlocks() {
  LzssState& s = g_lzss;
  void* blocks[kBlockCount] = {};
  for (size_t i = 0; i < kBlockCount; ++i) {
    blocks[i] = pc::HeapAllocate(kBlockBytes[i]);
    if (!blocks[i]) {
      for (size_t j = i; j > 0; --j) pc::HeapFree(blocks[j - 1]);
      return static_cast<uint16_t>(i + 1);
    }
  }
  s.input = static_cast<uint8_t*>(blocks[kInputBlock]);
  s.output = static_cast<uint8_t*>(blocks[kOutputBlock]);
  s.ring = static_cast<uint8_t*>(blocks[kRingBlock]);
  for (size_t i = 0; i < kSpareBlockCount; ++i) s.spare[i] = blocks[kFirstSpareBlock + i];
  s.ready = true;
  return 0;
}

}  // namespace

bool LzssInit() {
  return g_lzss.ready || ObtainBlocks() == 0;
}

void LzssInit(uint16_t error_segment) {
  if (g_lzss.ready) return;
  if (const uint16_t block_number = ObtainBlocks())
    pc::RunError(kHeapOverflowError, error_segment, block_number);
}

void LzssDecode(LzssReadOp read, LzssWriteOp write, void* context) {
  LzssState& s = g_lzss;
  if (!s.ready || !read || !write) return;
  s.input_index = kBufferBytes;
  s.input_count = kBufferBytes;
  s.output_index = 0;
  std::memset(s.ring, 0, kRingBlockBytes);
  s.read = read;
  s.write = write;
  s.context = context;
  DecodeLoop();
  FlushOutput();
  s.read = nullptr;
  s.write = nullptr;
  s.context = nullptr;
}

void LzssDone() {
  LzssState& s = g_lzss;
  if (!s.ready) return;
  for (size_t i = kSpareBlockCount; i > 0; --i) pc::HeapFree(s.spare[i - 1]);
  pc::HeapFree(s.ring);
  pc::HeapFree(s.output);
  pc::HeapFree(s.input);
  s = LzssState{};
}

}  // namespace lzss
