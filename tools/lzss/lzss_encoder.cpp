// SPDX-License-Identifier: GPL-2.0-or-later
// LZSS packing: longest matches against the decoder's own ring, the cheapest
// parse over them, reshaping a parse to an exact size, and the stream's bytes.
#include "lzss/lzss_encoder.h"

#include <algorithm>
#include <array>
#include <limits>

#include "lzss/lzss_format.h"

namespace lzss_tool {
namespace {

constexpr size_t kItemsPerGroup = 8;
constexpr size_t kLiteralBytes = 1;
constexpr size_t kReferenceBytes = 2;

// One item of a stream: a literal (length 1, the data byte at its place) or a
// reference of `length` bytes from ring position `source`.
struct Item {
  uint16_t length;
  uint16_t source;
};
bool IsLiteral(const Item& item) {
  return item.length == 1;
}

// The longest reference the decoder would expand to the data from one place
// on; length 0 when none reaches the minimum length.
struct Match {
  uint16_t length;
  uint16_t source;
};

unsigned RingPositionOf(size_t output_index) {
  return static_cast<unsigned>((lzss::kLzssInitialRingPosition + output_index) &
                               lzss::kLzssRingMask);
}

// Where every ring position was last written is the decoder's business too: a
// reference copies byte by byte, so the bytes it has just produced are already
// in the ring when it reaches their positions.
std::vector<Match> FindLongestMatches(std::span<const uint8_t> data) {
  std::vector<Match> matches(data.size(), Match{0, 0});
  std::array<uint8_t, lzss::kLzssRingPositions> ring{};  // as the decoder holds it before data[t]
  for (size_t t = 0; t < data.size(); ++t) {
    const unsigned r = RingPositionOf(t);
    const size_t limit = std::min(lzss::kLzssMaxReferenceLength, data.size() - t);
    Match best{0, 0};
    for (unsigned p = 0; limit >= lzss::kLzssMinReferenceLength && p < lzss::kLzssRingPositions &&
                         best.length < limit;
         ++p) {
      if (ring[p] != data[t]) continue;
      size_t k = 1;
      for (; k < limit; ++k) {
        const unsigned q = (p + k) & lzss::kLzssRingMask;
        const unsigned own_offset =
            (q - r) & lzss::kLzssRingMask;  // < k: written by this reference
        const uint8_t byte = own_offset < k ? data[t + own_offset] : ring[q];
        if (byte != data[t + k]) break;
      }
      if (k > best.length) best = Match{static_cast<uint16_t>(k), static_cast<uint16_t>(p)};
    }
    if (best.length >= lzss::kLzssMinReferenceLength) matches[t] = best;
    ring[r] = data[t];
  }
  return matches;
}

// The cheapest item sequence over the matches, counting every flag byte, whose
// item count is off a multiple of eight when any parse allows that. State:
// bytes decoded and the item count modulo eight.
std::vector<Item> CheapestParse(std::span<const uint8_t> data, const std::vector<Match>& matches) {
  constexpr uint32_t kUnreached = std::numeric_limits<uint32_t>::max();
  const size_t n = data.size();
  std::vector<std::array<uint32_t, kItemsPerGroup>> cost(n + 1);
  std::vector<std::array<uint8_t, kItemsPerGroup>> last_length(n + 1);
  for (auto& row : cost) row.fill(kUnreached);
  cost[0][0] = 0;
  for (size_t i = 0; i < n; ++i) {
    for (size_t m = 0; m < kItemsPerGroup; ++m) {
      if (cost[i][m] == kUnreached) continue;
      const uint32_t flag_byte = m == 0 ? 1 : 0;  // this item opens a group
      const size_t next = (m + 1) % kItemsPerGroup;
      auto relax = [&](size_t length, size_t item_bytes) {
        const uint32_t c = cost[i][m] + flag_byte + static_cast<uint32_t>(item_bytes);
        if (c < cost[i + length][next]) {
          cost[i + length][next] = c;
          last_length[i + length][next] = static_cast<uint8_t>(length);
        }
      };
      relax(1, kLiteralBytes);
      for (size_t length = lzss::kLzssMinReferenceLength; length <= matches[i].length; ++length)
        relax(length, kReferenceBytes);
    }
  }
  size_t end_state = 0;
  for (size_t m = 1; m < kItemsPerGroup; ++m)
    if (cost[n][m] < cost[n][end_state] || (end_state == 0 && cost[n][m] != kUnreached))
      end_state = m;
  std::vector<Item> items;
  for (size_t i = n, m = end_state; i > 0; m = (m + kItemsPerGroup - 1) % kItemsPerGroup) {
    const size_t length = last_length[i][m];
    i -= length;
    items.push_back(
        Item{static_cast<uint16_t>(length), length == 1 ? uint16_t{0} : matches[i].source});
  }
  std::reverse(items.begin(), items.end());
  return items;
}

size_t FlagBytesFor(size_t item_count) {
  // A full last group is followed by an empty one, so there is always one more.
  return item_count / kItemsPerGroup + 1;
}

std::vector<uint8_t> Serialize(std::span<const uint8_t> data, const std::vector<Item>& items) {
  std::vector<uint8_t> stream;
  size_t flag_at = 0;
  size_t data_at = 0;
  for (size_t k = 0; k < items.size(); ++k) {
    const Item& item = items[k];
    if (k % kItemsPerGroup == 0) {
      flag_at = stream.size();
      stream.push_back(0);
    }
    if (IsLiteral(item)) {
      stream[flag_at] |= static_cast<uint8_t>(1u << (k % kItemsPerGroup));
      stream.push_back(data[data_at]);
    } else {
      stream.push_back(static_cast<uint8_t>(item.source & 0xFF));
      stream.push_back(static_cast<uint8_t>(((item.source >> 8) << lzss::kLzssSourceHighShift) |
                                            (item.length - lzss::kLzssMinReferenceLength)));
    }
    data_at += item.length;
  }
  if (items.size() % kItemsPerGroup == 0) stream.push_back(0);
  return stream;
}

// True when the decoder turns stream into exactly data and stops where a
// reference's first byte is missing, having consumed every byte.
bool DecodesExactly(std::span<const uint8_t> stream, std::span<const uint8_t> data) {
  std::array<uint8_t, lzss::kLzssRingPositions> ring{};
  unsigned r = lzss::kLzssInitialRingPosition;
  size_t in = 0;
  size_t out = 0;
  unsigned flags = 0;
  auto put = [&](uint8_t c) {
    if (out >= data.size() || data[out] != c) return false;
    ring[r] = c;
    r = (r + 1) & lzss::kLzssRingMask;
    ++out;
    return true;
  };
  for (;;) {
    flags >>= 1;
    if ((flags & 0xFF00) == 0) {
      if (in == stream.size()) return false;
      flags = 0xFF00 | stream[in++];
    }
    if (flags & 1) {
      if (in == stream.size()) return false;
      if (!put(stream[in++])) return false;
      continue;
    }
    if (in == stream.size()) return out == data.size();
    if (in + 1 == stream.size()) return false;
    const unsigned b0 = stream[in++];
    const unsigned b1 = stream[in++];
    unsigned p = b0 | ((b1 >> lzss::kLzssSourceHighShift) << 8);
    for (unsigned n = (b1 & lzss::kLzssLengthFieldMask) + lzss::kLzssMinReferenceLength; n > 0;
         --n, ++p)
      if (!put(ring[p & lzss::kLzssRingMask])) return false;
  }
}

std::vector<uint8_t> Checked(std::vector<uint8_t> stream, std::span<const uint8_t> data) {
  if (!DecodesExactly(stream, data)) return {};
  return stream;
}

// A parse reshaped from the cheapest one keeps `pieces` references that cover
// `covered` data bytes, all cut from the cheapest parse's references; the rest
// of the data goes out as literals.
struct Shape {
  size_t pieces;
  size_t covered;
};

size_t StreamBytes(size_t data_bytes, Shape shape) {
  const size_t literals = data_bytes - shape.covered;
  return literals * kLiteralBytes + shape.pieces * kReferenceBytes +
         FlagBytesFor(literals + shape.pieces);
}

// The one coverage that makes a stream of exact_size with this many pieces,
// searched between the least and most that the pieces can cover.
bool CoverageFor(size_t data_bytes, size_t pieces, size_t most_covered, size_t exact_size,
                 Shape* shape) {
  const size_t least_covered = pieces * lzss::kLzssMinReferenceLength;
  if (least_covered > most_covered) return false;
  // The size falls by at least one byte for each byte more that is covered.
  size_t low = least_covered;
  size_t high = most_covered;
  while (low < high) {
    const size_t mid = low + (high - low + 1) / 2;
    if (StreamBytes(data_bytes, {pieces, mid}) >= exact_size) {
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  if (StreamBytes(data_bytes, {pieces, low}) != exact_size) return false;
  *shape = Shape{pieces, low};
  return true;
}

std::vector<Item> Reshape(const std::vector<Item>& cheapest, Shape shape) {
  std::vector<size_t> refs;  // indices into cheapest
  for (size_t k = 0; k < cheapest.size(); ++k)
    if (!IsLiteral(cheapest[k])) refs.push_back(k);
  std::vector<size_t> pieces(cheapest.size(), 0);
  std::vector<size_t> covered(cheapest.size(), 0);
  if (shape.pieces <= refs.size()) {
    // Keep the longest references whole; the others become literals.
    std::vector<size_t> by_length = refs;
    std::stable_sort(by_length.begin(), by_length.end(),
                     [&](size_t a, size_t b) { return cheapest[a].length > cheapest[b].length; });
    for (size_t j = 0; j < shape.pieces; ++j) {
      pieces[by_length[j]] = 1;
      covered[by_length[j]] = cheapest[by_length[j]].length;
    }
  } else {
    // Keep every reference and split some of them into more pieces.
    size_t extra = shape.pieces - refs.size();
    for (size_t k : refs) {
      const size_t room = cheapest[k].length / lzss::kLzssMinReferenceLength - 1;
      const size_t add = std::min(extra, room);
      pieces[k] = 1 + add;
      covered[k] = cheapest[k].length;
      extra -= add;
    }
  }
  size_t excess = 0;
  for (size_t k : refs) excess += covered[k];
  excess -= shape.covered;
  for (size_t k : refs) {
    const size_t cut = std::min(excess, covered[k] - pieces[k] * lzss::kLzssMinReferenceLength);
    if (pieces[k] == 0) continue;
    covered[k] -= cut;
    excess -= cut;
  }

  std::vector<Item> items;
  for (size_t k = 0; k < cheapest.size(); ++k) {
    const Item& item = cheapest[k];
    size_t offset = 0;
    for (size_t piece = 0; piece < pieces[k]; ++piece) {
      const size_t length = piece == 0
                                ? covered[k] - (pieces[k] - 1) * lzss::kLzssMinReferenceLength
                                : lzss::kLzssMinReferenceLength;
      items.push_back(Item{static_cast<uint16_t>(length),
                           static_cast<uint16_t>((item.source + offset) & lzss::kLzssRingMask)});
      offset += length;
    }
    for (; offset < item.length; ++offset) items.push_back(Item{1, 0});
  }
  return items;
}

}  // namespace

std::vector<uint8_t> PackBest(std::span<const uint8_t> data) {
  const std::vector<Item> items = CheapestParse(data, FindLongestMatches(data));
  return Checked(Serialize(data, items), data);
}

std::vector<uint8_t> PackExact(std::span<const uint8_t> data, size_t exact_size) {
  const std::vector<Item> cheapest = CheapestParse(data, FindLongestMatches(data));
  std::vector<size_t> lengths;
  for (const Item& item : cheapest)
    if (!IsLiteral(item)) lengths.push_back(item.length);
  std::sort(lengths.begin(), lengths.end(), std::greater<>());
  std::vector<size_t> longest_sum(lengths.size() + 1, 0);  // of the j longest
  size_t most_pieces = 0;
  for (size_t j = 0; j < lengths.size(); ++j) {
    longest_sum[j + 1] = longest_sum[j] + lengths[j];
    most_pieces += lengths[j] / lzss::kLzssMinReferenceLength;
  }
  const size_t n = data.size();

  // Try piece counts nearest the cheapest parse's first; a shape whose items
  // fill their last group exactly is taken only when no other fits.
  Shape chosen{0, 0};
  bool found = false;
  bool fallback_found = false;
  Shape fallback{0, 0};
  const size_t refs = lengths.size();
  for (size_t distance = 0; !found && distance <= std::max(refs, most_pieces); ++distance) {
    for (int side = 0; side < 2 && !found; ++side) {
      if (side == 1 && distance == 0) continue;
      if (side == 0 && distance > refs) continue;
      const size_t pieces = side == 0 ? refs - distance : refs + distance;
      if (pieces > most_pieces) continue;
      const size_t most_covered = longest_sum[std::min(pieces, refs)];
      Shape shape{0, 0};
      if (!CoverageFor(n, pieces, most_covered, exact_size, &shape)) continue;
      if ((n - shape.covered + shape.pieces) % kItemsPerGroup != 0) {
        chosen = shape;
        found = true;
      } else if (!fallback_found) {
        fallback = shape;
        fallback_found = true;
      }
    }
  }
  if (!found && !fallback_found) return {};
  if (!found) chosen = fallback;
  std::vector<uint8_t> stream = Serialize(data, Reshape(cheapest, chosen));
  if (stream.size() != exact_size) return {};
  return Checked(std::move(stream), data);
}

}  // namespace lzss_tool
