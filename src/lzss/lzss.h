// SPDX-License-Identifier: GPL-2.0-or-later
// The LZSS stream decoder. The intro calls LzssInit, LzssDecode once per
// packed picture, then LzssDone (and the three once more for each unpacked
// scratch file it finds left over, to compare it). A decode pulls packed bytes through the read
// operation and pushes decoded bytes through the write operation, a block of
// up to kLzssBlockBytes at a time, never once per byte.
//
// The stream: groups of one flag byte and up to eight items, flag bit 0 first;
// bit 1 is a literal byte, bit 0 a reference B0 B1 to the ring of the last
// 4096 decoded bytes: absolute ring position B0 + 256 * (B1 >> 4), length
// (B1 & 0x0F) + 3. The ring starts zeroed with the first byte at position
// 4078. No header, no end marker: the decode stops where the input ends.
#pragma once

#include <cstdint>

namespace lzss {

inline constexpr uint16_t kLzssBlockBytes = 8192;

// Both operations get the context that the caller handed to LzssDecode.
//
// Puts the next packed bytes, at most kLzssBlockBytes, at the start of buffer
// and gives back their number in count. 0 ends the input; after it the
// operation is not called again in that decode.
using LzssReadOp = void (*)(void* context, uint8_t* buffer, uint16_t* count);

// Delivers the first count (0 to kLzssBlockBytes) bytes of buffer in order and
// gives back how many went out; the decoder never looks at that number.
using LzssWriteOp = void (*)(void* context, const uint8_t* buffer, uint16_t count,
                             uint16_t* written);

// Obtains the decoder's six blocks and gives back true. A block that cannot
// be had leaves nothing half made: the blocks obtained are released, the
// decoder stays not ready (LzssDecode then calls neither operation) and false
// comes back. While the decoder is ready it obtains nothing and gives back
// true.
bool LzssInit();

// The same with the program's allocator, which does not come back when it has
// no room: after releasing what it obtained, it ends the program with
// run-time error 203 at error_segment:000n, n = 1..6 the block (the caller
// says where in its running order it stands). When it returns, the decoder
// is ready.
void LzssInit(uint16_t error_segment);

// Decodes one whole stream: read until it gives back 0, write once per full
// block and once more at the end with what is left (perhaps 0). Every decode
// starts from a zeroed ring. Does nothing, calling neither operation, unless
// the decoder is ready.
void LzssDecode(LzssReadOp read, LzssWriteOp write, void* context);

// Gives the six blocks back; the decoder is no longer ready. Does nothing
// unless it is ready.
void LzssDone();

}  // namespace lzss
