// SPDX-License-Identifier: GPL-2.0-or-later
// The operator path's tables: the chip's log-sin and exponent ROMs, and what
// the synthesizer derives from them at compile time, each waveform's
// attenuation at every phase and the sample for every attenuation. Private
// to the synthesizer.
#pragma once

#include <cstdint>

namespace opl::tables {

constexpr int kWaveIndexMask = 0x3FF;  // 10-bit phase: one waveform cycle
constexpr int kHalfCycleBit = 0x200;
constexpr int kQuarterCycleBit = 0x100;
constexpr int kQuarterIndexMask = 0xFF;
constexpr int kEnvelopeSilent = 511;  // attenuation in 0.1875 dB envelope steps
constexpr int kLogFractionBits = 8;
constexpr int kExpLeadingOne = 0x400;   // the exponent table's implicit 1.0
constexpr int kEnvelopeToLogShift = 3;  // a 0.1875 dB step is 8/256 of 6.02 dB

// Quarter-wave -log2(sin) in 1/256 octave units: round(-log2(sin((i+0.5)pi/512))*256).
constexpr uint16_t kLogSinRom[256] = {
    2137, 1731, 1543, 1419, 1326, 1252, 1190, 1137, 1091, 1050, 1013, 979, 949, 920, 894, 869,
    846,  825,  804,  785,  767,  749,  732,  717,  701,  687,  672,  659, 646, 633, 621, 609,
    598,  587,  576,  566,  556,  546,  536,  527,  518,  509,  501,  492, 484, 476, 468, 461,
    453,  446,  439,  432,  425,  418,  411,  405,  399,  392,  386,  380, 375, 369, 363, 358,
    352,  347,  341,  336,  331,  326,  321,  316,  311,  307,  302,  297, 293, 289, 284, 280,
    276,  271,  267,  263,  259,  255,  251,  248,  244,  240,  236,  233, 229, 226, 222, 219,
    215,  212,  209,  205,  202,  199,  196,  193,  190,  187,  184,  181, 178, 175, 172, 169,
    167,  164,  161,  159,  156,  153,  151,  148,  146,  143,  141,  138, 136, 134, 131, 129,
    127,  125,  122,  120,  118,  116,  114,  112,  110,  108,  106,  104, 102, 100, 98,  96,
    94,   92,   91,   89,   87,   85,   83,   82,   80,   78,   77,   75,  74,  72,  70,  69,
    67,   66,   64,   63,   62,   60,   59,   57,   56,   55,   53,   52,  51,  49,  48,  47,
    46,   45,   43,   42,   41,   40,   39,   38,   37,   36,   35,   34,  33,  32,  31,  30,
    29,   28,   27,   26,   25,   24,   23,   23,   22,   21,   20,   20,  19,  18,  17,  17,
    16,   15,   15,   14,   13,   13,   12,   12,   11,   10,   10,   9,   9,   8,   8,   7,
    7,    7,    6,    6,    5,    5,    5,    4,    4,    4,    3,    3,   3,   2,   2,   2,
    2,    1,    1,    1,    1,    1,    1,    1,    0,    0,    0,    0,   0,   0,   0,   0,
};

// Fractional octave to linear: round(2^(i/256)*1024) - 1024.
constexpr uint16_t kExpRom[256] = {
    0,    3,    6,    8,    11,  14,  17,  20,  22,  25,  28,  31,  34,  37,  40,  42,  45,  48,
    51,   54,   57,   60,   63,  66,  69,  72,  75,  78,  81,  84,  87,  90,  93,  96,  99,  102,
    105,  108,  111,  114,  117, 120, 123, 126, 130, 133, 136, 139, 142, 145, 148, 152, 155, 158,
    161,  164,  168,  171,  174, 177, 181, 184, 187, 190, 194, 197, 200, 204, 207, 210, 214, 217,
    220,  224,  227,  231,  234, 237, 241, 244, 248, 251, 255, 258, 262, 265, 268, 272, 276, 279,
    283,  286,  290,  293,  297, 300, 304, 308, 311, 315, 318, 322, 326, 329, 333, 337, 340, 344,
    348,  352,  355,  359,  363, 367, 370, 374, 378, 382, 385, 389, 393, 397, 401, 405, 409, 412,
    416,  420,  424,  428,  432, 436, 440, 444, 448, 452, 456, 460, 464, 468, 472, 476, 480, 484,
    488,  492,  496,  501,  505, 509, 513, 517, 521, 526, 530, 534, 538, 542, 547, 551, 555, 560,
    564,  568,  572,  577,  581, 585, 590, 594, 599, 603, 607, 612, 616, 621, 625, 630, 634, 639,
    643,  648,  652,  657,  661, 666, 670, 675, 680, 684, 689, 693, 698, 703, 708, 712, 717, 722,
    726,  731,  736,  741,  745, 750, 755, 760, 765, 770, 774, 779, 784, 789, 794, 799, 804, 809,
    814,  819,  824,  829,  834, 839, 844, 849, 854, 859, 864, 869, 874, 880, 885, 890, 895, 900,
    906,  911,  916,  921,  927, 932, 937, 942, 948, 953, 959, 964, 969, 975, 980, 986, 991, 996,
    1002, 1007, 1013, 1018,
};

constexpr int kWaveforms = 4;
constexpr int kWaveCycleEntries = kWaveIndexMask + 1;
// Twelve octaves down, every operator sample is zero: the exponent table's
// largest value, doubled, is under 2^12.
constexpr int kSilentAttenuation = 12 << kLogFractionBits;

// Each waveform's attenuation at every phase: the log-sin of its quarter, or
// kSilentAttenuation where the waveform is silent. Only the sine goes negative
// (on its second half); there the entry also carries kNegativeOffset.
constexpr int kNegativeOffset = 1 << 13;
constexpr int kMaxAttenuation = kSilentAttenuation + (kEnvelopeSilent << kEnvelopeToLogShift);
static_assert(kMaxAttenuation < kNegativeOffset);

struct WaveLogTable {
  uint16_t log[kWaveforms][kWaveCycleEntries];
};
constexpr WaveLogTable BuildWaveLogTable() {
  WaveLogTable t{};
  for (int w = 0; w < kWaveforms; ++w) {
    for (int phase = 0; phase < kWaveCycleEntries; ++phase) {
      const bool second_half = phase & kHalfCycleBit;
      const bool falling_quarter = phase & kQuarterCycleBit;
      int quarter_index = phase & kQuarterIndexMask;
      if (falling_quarter) quarter_index = kQuarterIndexMask - quarter_index;
      const bool silent = (w == 1 && second_half) || (w == 3 && falling_quarter);
      const bool negative = w == 0 && second_half;
      t.log[w][phase] =
          static_cast<uint16_t>((silent ? kSilentAttenuation : kLogSinRom[quarter_index]) +
                                (negative ? kNegativeOffset : 0));
    }
  }
  return t;
}
constexpr WaveLogTable kWaveLog = BuildWaveLogTable();

// A wave table entry plus an attenuation to the operator's sample. The
// exponent table holds the fraction; the integer part of the attenuation
// (whole octaves) is a shift. From twelve octaves down every sample is zero.
// The chip negates by inverting the bits (ones' complement): the negative
// half-wave reaches one step further, and a silent operator still gives -1
// there; at low levels that step is a good part of the signal.
struct SampleTable {
  int16_t sample[2 * kNegativeOffset];
};
constexpr SampleTable BuildSampleTable() {
  SampleTable t{};
  for (int a = 0; a < kNegativeOffset; ++a) {
    const int magnitude = a >= kSilentAttenuation ? 0
                                                  : ((kExpRom[~a & 0xFF] | kExpLeadingOne) << 1) >>
                                                        (a >> kLogFractionBits);
    t.sample[a] = static_cast<int16_t>(magnitude);
    t.sample[kNegativeOffset + a] = static_cast<int16_t>(~magnitude);
  }
  return t;
}
constexpr SampleTable kSample = BuildSampleTable();

}  // namespace opl::tables
