// SPDX-License-Identifier: GPL-2.0-or-later
// The replay core's register writes for small hand-made modules.
#include "hsc/hsc_player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "hsc_module_builder.h"

namespace {

using hsc_test::ModuleBuilder;
using hsc_test::Note;
using hsc_test::Recorder;
using hsc_test::Write;

// Keeps the order of the pairs, so comparing with Recorder::At checks the sequence of the writes
// as well as their values.
std::vector<Write> AtTick(int tick, std::initializer_list<std::pair<uint8_t, uint8_t>> writes) {
  std::vector<Write> out;
  for (auto [reg, value] : writes) out.push_back({tick, reg, value});
  return out;
}

// Three chip-wide writes come first, then twelve for each of the nine channels, so channel 4's
// block starts at index 3 + 4 * 12 = 51. The KSL bits 01 and 11 are swapped on the way to the
// chip: carrier level 4Ah goes out as CAh, and in the additive channel D0h becomes 50h and 55h
// becomes D5h.
TEST(HscStart, WritesSwitchesThenRecordsZeroToEightCarrierFirst) {
  ModuleBuilder m;
  // Channel 4: FM, carrier KSL 01 (rewritten to 11), modulator KSL 01 (kept).
  m.Instrument(4, {0x21, 0x31, 0x4A, 0x45, 0xF2, 0xE3, 0x14, 0x25, 0x0A, 0x01, 0x02, 0x00});
  // Channel 5: additive, both levels rewritten (11 -> 01, 01 -> 11).
  m.Instrument(5, {0x01, 0x02, 0xD0, 0x55, 0x03, 0x04, 0x05, 0x06, 0x01, 0x03, 0x00, 0x00});
  Recorder r;
  ASSERT_TRUE(r.Start(m.bytes));
  ASSERT_EQ(r.writes.size(), 3u + 9 * 12);
  EXPECT_EQ(std::vector<Write>(r.writes.begin(), r.writes.begin() + 3),
            AtTick(0, {{0x01, 0x20}, {0x08, 0x40}, {0xBD, 0x00}}));
  EXPECT_EQ(std::vector<Write>(r.writes.begin() + 3 + 4 * 12, r.writes.begin() + 3 + 6 * 12),
            AtTick(0, {{0xB4, 0x00}, {0xC4, 0x0A}, {0x2C, 0x21}, {0x29, 0x31},
                       {0x6C, 0xF2}, {0x69, 0xE3}, {0x8C, 0x14}, {0x89, 0x25},
                       {0xEC, 0x01}, {0xE9, 0x02}, {0x4C, 0xCA}, {0x49, 0x45},  //
                       {0xB5, 0x00}, {0xC5, 0x01}, {0x2D, 0x01}, {0x2A, 0x02},
                       {0x6D, 0x03}, {0x6A, 0x04}, {0x8D, 0x05}, {0x8A, 0x06},
                       {0xED, 0x03}, {0xEA, 0x00}, {0x4D, 0x50}, {0x4A, 0xD5}}));
  // Channel 8 sits at slot 12h: its last write is the modulator level.
  EXPECT_EQ(r.writes.back(), (Write{0, 0x52, 0x00}));
}

TEST(HscStart, RefusesModulesWithoutInstrumentsAndOrderList) {
  std::vector<uint8_t> short_module(hsc::kHscMinModuleBytes - 1, 0);
  Recorder r;
  EXPECT_FALSE(r.Start(short_module));
  // The size of 5000 would be enough, so it is the null pointer that is refused here.
  EXPECT_FALSE(hsc::HscStart(r.player, nullptr, 5000, Recorder::Sink, nullptr, &r));
  // Ticking a player whose start was refused must leave the chip alone.
  r.RunTicks(10);
  EXPECT_TRUE(r.writes.empty());
}

// fnumber_low goes to register A0h + channel. key_block goes to B0h + channel and holds the key
// bit 20h, the block in bits 2 to 4 and the top two F-number bits.
struct NoteCase {
  uint8_t note;
  uint8_t fnumber_low;
  uint8_t key_block;
};

class HscNote : public testing::TestWithParam<NoteCase> {};

// The key goes off inside the channel loop; pitch and key-on follow the row.
TEST_P(HscNote, RetriggersWithPitchWordAfterTheRow) {
  const NoteCase& c = GetParam();
  Recorder r;
  ASSERT_TRUE(r.Start(ModuleBuilder().Cell(0, 0, 2, c.note, 0x00).bytes));
  r.RunTicks(1);
  EXPECT_EQ(r.At(1), AtTick(1, {{0xB2, 0x00}, {0xA2, c.fnumber_low}, {0xB2, c.key_block}}));
}

// The block is added to the pitch word without a limit, so from block 8 on it carries into the key
// bit. Note 61h is block 8: 21h + 8 * 4 = 41h, key bit clear. Note C1h is block 16: 21h + 40h =
// 61h, key bit set again. 7Eh and 81h lie on either side of 7Fh (key off) and 80h (instrument set)
// and still count as notes.
INSTANTIATE_TEST_SUITE_P(NoteTable, HscNote,
                         testing::Values(NoteCase{Note(0, 0), 0x6B, 0x21},  // C block 0 = 216Bh
                                         NoteCase{Note(4, 9), 0x63, 0x32},  // A block 4
                                         NoteCase{Note(7, 11), 0xAE,
                                                  0x3E},  // B block 7 = 60h, the top note
                                         NoteCase{0x61, 0x6B, 0x41},  // octave 8 overflows: key off
                                         NoteCase{0x7E, 0xE5, 0x49},  //
                                         NoteCase{0x81, 0x41, 0x4A},  // not an instrument set
                                         NoteCase{0xC1, 0x6B, 0x61},  // overflow back to key on
                                         NoteCase{0xFF, 0x98, 0x75}));

// The channel loop runs through the whole row before the pitch pass starts, so both B0h and B1h
// are cleared before A0h is written.
TEST(HscNoteOrder, KeysOffEveryNewNoteBeforeAnyPitchGoesOut) {
  Recorder r;
  ASSERT_TRUE(
      r.Start(ModuleBuilder().Cell(0, 0, 0, Note(4, 0), 0).Cell(0, 0, 1, Note(3, 4), 0).bytes));
  r.RunTicks(1);
  EXPECT_EQ(
      r.At(1),
      AtTick(1,
             {{0xB0, 0x00}, {0xB1, 0x00}, {0xA0, 0x6B}, {0xB0, 0x31}, {0xA1, 0xCA}, {0xB1, 0x2D}}));
}

// Note byte 7Fh clears only the key bit: 31h becomes 11h, with block and F-number unchanged so
// that the release sounds at the same pitch. Unlike a new note, it causes no write inside the
// channel loop. Row 1 plays on tick 3.
TEST(HscNoteOrder, KeyOffKeepsPitchAndWritesOnlyAtRowEnd) {
  Recorder r;
  ASSERT_TRUE(r.Start(ModuleBuilder().Cell(0, 0, 0, Note(4, 0), 0).Cell(0, 1, 0, 0x7F, 0).bytes));
  r.RunTicks(3);
  EXPECT_EQ(r.At(3), AtTick(3, {{0xA0, 0x6B}, {0xB0, 0x11}}));
}

struct SpeedCase {
  uint8_t effect;
  int ticks_per_row;
};

class HscSpeed : public testing::TestWithParam<SpeedCase> {};

// Row r plays on tick 1 + speed * r; the speed set on a row governs its own wait.
TEST_P(HscSpeed, EffectSetsTicksPerRow) {
  const SpeedCase& c = GetParam();
  ModuleBuilder m;
  // The effect sits on channel 1, away from the notes on channel 0 whose A0h writes mark the start
  // of rows 0, 1 and 2.
  m.Cell(0, 0, 0, Note(4, 0), 0).Cell(0, 0, 1, 0x00, c.effect);
  m.Cell(0, 1, 0, Note(4, 1), 0).Cell(0, 2, 0, Note(4, 2), 0);
  Recorder r;
  ASSERT_TRUE(r.Start(m.bytes));
  // 35 ticks reach row 2 even at 16 ticks a row, where it plays on tick 33. At 1 tick a row they
  // cover 35 rows, too few for the pattern to repeat and write A0h again.
  r.RunTicks(1 + 2 * 17);
  int s = c.ticks_per_row;
  EXPECT_EQ(r.TicksWriting(0xA0), (std::vector<int>{1, 1 + s, 1 + 2 * s}));
}

// A speed effect gives its low nibble + 1 ticks: 6Ah gives 11 and 80h gives 1. 00h is no effect
// and leaves the initial speed of 2. 01h is absent from the list because it breaks the pattern.
INSTANTIATE_TEST_SUITE_P(
    Effects, HscSpeed,
    testing::Values(SpeedCase{0x00, 2}, SpeedCase{0x02, 3}, SpeedCase{0x03, 4}, SpeedCase{0x04, 5},
                    SpeedCase{0x05, 6}, SpeedCase{0x06, 7}, SpeedCase{0x0F, 16}, SpeedCase{0x35, 6},
                    SpeedCase{0x47, 8}, SpeedCase{0x5F, 16}, SpeedCase{0x6A, 11},
                    SpeedCase{0x7C, 13}, SpeedCase{0x80, 1}, SpeedCase{0x93, 4}, SpeedCase{0xD3, 4},
                    SpeedCase{0xE1, 2}, SpeedCase{0xF0, 1}, SpeedCase{0xFF, 16}));

// The cells are set out of channel order on purpose: what counts is the channel number. Channel
// 8's F5h gives 6 ticks, so row 1 plays on tick 7; channel 4's F9h would have put it on tick 11.
TEST(HscSpeed, LastChannelOfTheRowWins) {
  ModuleBuilder m;
  m.Cell(0, 0, 1, 0, 0xF2).Cell(0, 0, 8, 0, 0xF5).Cell(0, 0, 4, 0, 0xF9);
  m.Cell(0, 1, 0, Note(4, 0), 0);
  Recorder r;
  ASSERT_TRUE(r.Start(m.bytes));
  r.RunTicks(20);
  EXPECT_EQ(r.TicksWriting(0xA0), (std::vector<int>{7}));
}

struct SlideCase {
  uint8_t note;
  uint8_t effect;
  uint8_t fnumber_low;
  uint8_t key_block;
};

class HscSlide : public testing::TestWithParam<SlideCase> {};

// A slide in the same cell as a note acts on that note's pitch before it is written, so the chip
// never gets the unslid pitch. Only the low byte is stepped, and the expected key_block is that of
// the plain note.
TEST_P(HscSlide, StepsTheNewNotesLowByteWithoutCarry) {
  const SlideCase& c = GetParam();
  Recorder r;
  ASSERT_TRUE(r.Start(ModuleBuilder().Cell(0, 0, 0, c.note, c.effect).bytes));
  r.RunTicks(1);
  EXPECT_EQ(r.At(1), AtTick(1, {{0xB0, 0x00}, {0xA0, c.fnumber_low}, {0xB0, c.key_block}}));
}

// Because nothing is borrowed from the high bits, F# slid down by 4 goes from 202h to 2FEh, which
// is a jump up in pitch.
INSTANTIATE_TEST_SUITE_P(Slides, HscSlide,
                         testing::Values(SlideCase{Note(4, 0), 0x10, 0x6C, 0x31},  // up x + 1
                                         SlideCase{Note(4, 0), 0x1F, 0x7B, 0x31},  //
                                         SlideCase{Note(4, 0), 0x20, 0x6A, 0x31},  // down x + 1
                                         SlideCase{Note(4, 6), 0x23, 0xFE,
                                                   0x32},  // F#: wraps, no borrow
                                         SlideCase{Note(4, 7), 0x2F, 0x10, 0x32}));  // G: 20h - 16

// The slide works on the pitch kept from the row before, so slides add up. Row 1 has no note, so
// no key-off is written and the held note goes on without a new attack. The wrap takes the
// F-number from 1F5h down to 105h.
TEST(HscSlide, WithoutNoteRewritesPitchAtRowEndAndWrapsUp) {
  ModuleBuilder m;
  m.Cell(0, 0, 0, Note(4, 5), 0x1F);  // F: E5h + 16 = F5h
  m.Cell(0, 1, 0, 0, 0x1F);           // F5h + 16 wraps to 05h, block kept
  Recorder r;
  ASSERT_TRUE(r.Start(m.bytes));
  r.RunTicks(3);
  EXPECT_EQ(r.At(1).back(), (Write{1, 0xB0, 0x31}));
  EXPECT_EQ(r.At(3), AtTick(3, {{0xA0, 0x05}, {0xB0, 0x31}}));
}

// The writes expected on tick 1, in order; the order matters where an effect sets both operators.
struct LevelCase {
  int channel;
  uint8_t effect;
  std::vector<Write> writes;
};

class HscLevel : public testing::TestWithParam<LevelCase> {};

// 4x replaces the whole register: the instrument's KSL bits are dropped.
TEST_P(HscLevel, WritesFourTimesNibbleAtOnce) {
  const LevelCase& c = GetParam();
  ModuleBuilder m;
  // At start-up channel n gets instrument n, so the two records decide how channels 0 and 1 sound.
  // Bytes 2 and 3 are the carrier and modulator levels, and bit 0 of byte 8 makes the channel
  // additive.
  m.Instrument(0, {0, 0, 0xA0, 0x9A, 0, 0, 0, 0, 0x00, 0, 0, 0});  // FM
  m.Instrument(1, {0, 0, 0x90, 0x9A, 0, 0, 0, 0, 0x01, 0, 0, 0});  // additive
  m.Cell(0, 0, c.channel, 0, c.effect);
  Recorder r;
  ASSERT_TRUE(r.Start(m.bytes));
  r.RunTicks(1);
  EXPECT_EQ(r.At(1), c.writes);
}

// Ax sets the carrier and Bx the modulator. Cx sets the carrier and, on an additive channel where
// both operators are heard, the modulator too. The nibble is multiplied by 4, so A5h writes 14h
// and the quietest level an effect can reach is 3Ch, not 3Fh.
INSTANTIATE_TEST_SUITE_P(
    Levels, HscLevel,
    testing::Values(LevelCase{0, 0xA5, AtTick(1, {{0x43, 0x14}})},
                    LevelCase{0, 0xB7, AtTick(1, {{0x40, 0x1C}})},  // FM modulator too
                    LevelCase{0, 0xC3, AtTick(1, {{0x43, 0x0C}})},
                    LevelCase{1, 0xC3, AtTick(1, {{0x44, 0x0C}, {0x41, 0x0C}})},
                    LevelCase{1, 0xAF, AtTick(1, {{0x44, 0x3C}})},
                    LevelCase{1, 0xB0, AtTick(1, {{0x41, 0x00}})}));

// The set starts by clearing the key register, pitch bits included, which stops the note from row
// 0. This record has no fine-tune and the row has no note, so no pitch write follows and the
// channel stays silent until the next note.
TEST(HscInstrumentSet, ProgramsTheRecordAndLeavesTheKeyOff) {
  ModuleBuilder m;
  m.Instrument(5, {0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x0C, 0x01, 0x02, 0x00});
  m.Cell(0, 0, 3, Note(4, 0), 0).Cell(0, 1, 3, 0x80, 0x85);  // effect masked to 05h
  Recorder r;
  ASSERT_TRUE(r.Start(m.bytes));
  r.RunTicks(3);
  EXPECT_EQ(r.At(3), AtTick(3, {{0xB3, 0x00},
                                {0xC3, 0x0C},
                                {0x2B, 0x11},
                                {0x28, 0x12},
                                {0x6B, 0x15},
                                {0x68, 0x16},
                                {0x8B, 0x17},
                                {0x88, 0x18},
                                {0xEB, 0x01},
                                {0xE8, 0x02},
                                {0x4B, 0x13},
                                {0x48, 0x14}}));
}

// Channel 0 already has instrument 0 from start-up, and 80h masks to 0. Reprogramming it would cut
// the held note, so the row must write nothing.
TEST(HscInstrumentSet, SameInstrumentDoesNothing) {
  Recorder r;
  ASSERT_TRUE(
      r.Start(ModuleBuilder().Cell(0, 0, 0, Note(4, 0), 0).Cell(0, 1, 0, 0x80, 0x80).bytes));
  r.RunTicks(5);
  EXPECT_TRUE(r.At(3).empty());
}

TEST(HscInstrumentSet, EffectByteIsTheNumberNotAnEffect) {
  ModuleBuilder m;
  m.Instrument(0x71, {0, 0, 0, 0, 0, 0, 0, 0, 0x0E, 0, 0, 0});
  m.Cell(0, 0, 1, 0x80, 0xF1);  // instrument 71h, not speed 2
  m.Cell(0, 1, 0, 0x80, 0x01);  // instrument 1, not a pattern break
  m.Cell(0, 2, 0, Note(4, 0), 0);
  Recorder r;
  ASSERT_TRUE(r.Start(m.bytes));
  r.RunTicks(5);
  // Index 0 is the key-off that opens an instrument set; the record's byte 8 follows it.
  EXPECT_EQ(r.At(1)[1], (Write{1, 0xC1, 0x0E}));
  // Had the 01h on row 1 been taken as a pattern break, tick 5 would play row 0 again and not this
  // note.
  EXPECT_EQ(r.At(5).back(), (Write{5, 0xB0, 0x31}));  // row 2 of the same pattern
}

// Fine-tune goes on the low byte at every pitch write, every row, so an
// instrument change under a held note turns it back on with the new sound.
TEST(HscFineTune, RewritesPitchEveryRowAndRekeysAfterInstrumentChange) {
  ModuleBuilder m;
  m.Instrument(9, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x3F});  // fine-tune 3
  m.Cell(0, 0, 0, Note(4, 0), 0).Cell(0, 1, 0, 0x80, 0x09);
  Recorder r;
  ASSERT_TRUE(r.Start(m.bytes));
  r.RunTicks(5);
  std::vector<Write> row1 = r.At(3);
  // Twelve writes for the instrument, then the pitch pair at the row's end. The pair carries the
  // key bit still set in the kept pitch word, and its low byte is 6Bh + 3 = 6Eh.
  ASSERT_EQ(row1.size(), 14u);
  EXPECT_EQ(row1.front(), (Write{3, 0xB0, 0x00}));
  EXPECT_EQ(std::vector<Write>(row1.end() - 2, row1.end()),
            AtTick(3, {{0xA0, 0x6E}, {0xB0, 0x31}}));
  // Row 2 is empty, yet the pitch pair is written again; tick 4 is only a wait between rows and
  // writes nothing.
  EXPECT_EQ(r.At(5), AtTick(5, {{0xA0, 0x6E}, {0xB0, 0x31}}));
  EXPECT_TRUE(r.At(4).empty());
}

// Plays patterns whose row 0 holds a note on channel 0 naming the pattern
// (semitone = pattern number) and a pattern break, so every row heard is one
// order entry. Returns the patterns heard, one -1 for each absent pattern's
// 64 silent rows.
std::vector<int> PatternsPlayed(ModuleBuilder& m, size_t entries,
                                std::vector<int>* loop_ticks = nullptr) {
  // F-number low bytes for C to B. All twelve differ, so the byte written to A0h is enough to name
  // the semitone.
  constexpr uint8_t kLowBytes[] = {0x6B, 0x81, 0x98, 0xB0, 0xCA, 0xE5,
                                   0x02, 0x20, 0x41, 0x63, 0x87, 0xAE};
  Recorder r;
  if (!r.Start(m.bytes)) return {};
  std::vector<int> heard;
  int silent_rows = 0;
  // The limit of 4096 rows ends the loop when a module plays fewer entries than asked for.
  for (int row = 0; heard.size() < entries && row < 64 * 64; ++row) {
    // At 2 ticks a row, rows play on the odd ticks. After each pair of ticks the row just heard is
    // therefore at r.tick - 1. A speed effect in the module would break this.
    r.RunTicks(2);
    int pattern = -1;
    for (const Write& w : r.At(r.tick - 1))
      for (int s = 0; s < 12; ++s)
        if (w.reg == 0xA0 && w.value == kLowBytes[s]) pattern = s;
    if (pattern >= 0) {
      heard.push_back(pattern);
    } else if (++silent_rows == hsc::kRowsPerPattern) {
      heard.push_back(-1);
      silent_rows = 0;
    }
  }
  if (loop_ticks) *loop_ticks = r.loop_ticks;
  return heard;
}

// The names repeat every twelve patterns: pattern 50 sounds as 2.
ModuleBuilder NamedPatterns(int count) {
  ModuleBuilder m(count);
  for (int p = 0; p < count; ++p) m.Cell(p, 0, 0, Note(4, p % 12), 0x01);
  return m;
}

struct OrderCase {
  const char* name;
  std::vector<uint8_t> orders;
  std::vector<int> heard;
};

class HscOrders : public testing::TestWithParam<OrderCase> {};

// The number of patterns expected also sets how many entries are played, so a case shows the loop
// by listing entries past the restart.
TEST_P(HscOrders, FollowsTheListAndItsMarkers) {
  const OrderCase& c = GetParam();
  ModuleBuilder m = NamedPatterns(4);
  for (size_t i = 0; i < hsc::kOrderListEntries; ++i)
    m.bytes[hsc::kOrderListOffset + i] = i < c.orders.size() ? c.orders[i] : 0xFF;
  EXPECT_EQ(PatternsPlayed(m, c.heard.size()), c.heard) << c.name;
}

// A marker of 80h + n jumps to entry n: in the second case 83h skips pattern 1 and goes to the 2
// at entry 3. A target of 49 and the larger values tested restart at entry 0. Markers are acted on
// only when the song moves on to them, so one at entry 0 is played as a pattern number that has no
// pattern, for 64 empty rows.
INSTANTIATE_TEST_SUITE_P(
    Markers, HscOrders,
    testing::Values(
        OrderCase{"FFh back to entry 0", {0, 1, 2, 0xFF}, {0, 1, 2, 0, 1, 2}},
        OrderCase{"jump to entry 3", {0, 0x83, 1, 2, 0xFF}, {0, 2, 0, 2}},
        OrderCase{"jump target 49 goes to 0", {0, 0xB1, 1, 0xFF}, {0, 0, 0}},
        OrderCase{"B2h ends the song", {1, 0xB2, 2, 0xFF}, {1, 1, 1}},
        OrderCase{"FEh ends the song", {3, 0xFE}, {3, 3}},
        OrderCase{"marker at entry 0 plays as an absent pattern", {0x81, 1, 0xFF}, {-1, 1, -1, 1}},
        OrderCase{"absent pattern plays empty rows", {0, 5, 1, 0xFF}, {0, -1, 1, 0}},
        OrderCase{"51st entry is played",
                  {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2},
                  {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}}));

// Each entry lasts one row of 2 ticks, so the two entries take 4 ticks and the restarts fall on
// ticks 5 and 9. The listener is called within the same tick that plays the first row again.
TEST(HscOrders, LoopListenerHearsEachRestartBeforeItsFirstRow) {
  ModuleBuilder m = NamedPatterns(2).Orders({0, 1});
  std::vector<int> loop_ticks;
  EXPECT_EQ(PatternsPlayed(m, 5, &loop_ticks), (std::vector<int>{0, 1, 0, 1, 0}));
  EXPECT_EQ(loop_ticks, (std::vector<int>{5, 9}));
}

// Row 63 plays on tick 1 + 2 * 63 = 127 and pattern 1 starts on tick 129. Its row 1, on tick 131,
// has the break on channel 2, and the song restarts on tick 133. The run of 140 ticks stops long
// before row 63 comes round again.
TEST(HscOrders, PatternEndsAfterRow63AndBreakFinishesItsRow) {
  ModuleBuilder m(2);
  m.Orders({0, 1, 0xFF});
  m.Cell(0, 63, 0, Note(4, 0), 0).Cell(1, 0, 0, Note(4, 1), 0);
  m.Cell(1, 1, 2, 0, 0x01).Cell(1, 1, 5, Note(4, 2), 0);  // break, yet ch 5 plays
  Recorder r;
  ASSERT_TRUE(r.Start(m.bytes));
  r.RunTicks(140);
  EXPECT_EQ(r.TicksWriting(0xA0), (std::vector<int>{127, 129}));
  EXPECT_EQ(r.TicksWriting(0xA5), (std::vector<int>{131}));
  EXPECT_EQ(r.At(133).size(), 0u);  // pattern 0 row 0 is empty
}

// The file holds patterns 0 to 50. If number 50 were played, its note would be heard as 2 and not
// as -1.
TEST(HscPatterns, NumbersFromFiftyOnAreAbsentEvenWhenTheFileHoldsThem) {
  ModuleBuilder m = NamedPatterns(51).Orders({50, 1});
  EXPECT_EQ(PatternsPlayed(m, 2), (std::vector<int>{-1, 1}));
}

// This is the smallest module that HscStart accepts. 2000 ticks are 1000 rows, which take the song
// through more than fifteen order entries without reading a pattern.
TEST(HscPatterns, ModuleWithoutPatternsPlaysSilently) {
  std::vector<uint8_t> bare(hsc::kHscMinModuleBytes, 0);  // order list all 00h
  Recorder r;
  ASSERT_TRUE(r.Start(bare));
  size_t startup = r.writes.size();
  r.RunTicks(2000);
  EXPECT_EQ(r.writes.size(), startup);
}

// Attenuation rewrites at once the levels of the operators that are heard: carriers, and
// modulators of additive channels. An FM modulator is left alone because its level shapes the tone
// and not the loudness. Channels 2 to 8 have all-zero records and so count as FM.
TEST(HscAttenuation, AddsToHeardOperatorsKeepingKslAndClamping) {
  ModuleBuilder m;
  m.Instrument(0, {0, 0, 0x8A, 0x05, 0, 0, 0, 0, 0x00, 0, 0, 0});  // FM
  m.Instrument(1, {0, 0, 0x10, 0x7E, 0, 0, 0, 0, 0x01, 0, 0, 0});  // additive
  m.Cell(0, 0, 0, 0, 0xA2);
  Recorder r;
  ASSERT_TRUE(r.Start(m.bytes));
  r.writes.clear();
  hsc::HscSetAttenuation(r.player, 4);
  ASSERT_EQ(r.writes.size(), 9u + 1);  // nine carriers, one additive modulator
  EXPECT_EQ(r.writes[0], (Write{0, 0x43, 0x8E}));
  EXPECT_EQ(r.writes[1], (Write{0, 0x44, 0x14}));
  EXPECT_EQ(r.writes[2], (Write{0, 0x41, 0xFF}));  // 3Eh + 4 stops at 3Fh, KSL 11 kept
  r.RunTicks(1);
  // The attenuation stays in force for later level writes: A2h sets 8, and 8 + 4 = 0Ch.
  EXPECT_EQ(r.At(1), AtTick(1, {{0x43, 0x0C}}));  // the song's level, attenuated
}

// Three writes for each channel: key register, carrier level, modulator level. Channel 7 therefore
// starts at index 21. Unlike attenuation, silence turns down FM modulators too.
TEST(HscSilence, KeysOffKeepingPitchAndTurnsEveryOperatorDown) {
  Recorder r;
  ASSERT_TRUE(r.Start(ModuleBuilder().Cell(0, 0, 7, Note(4, 0), 0).bytes));
  r.RunTicks(1);
  r.writes.clear();
  hsc::HscSilence(r.player);
  ASSERT_EQ(r.writes.size(), 27u);
  EXPECT_EQ(std::vector<Write>(r.writes.begin() + 21, r.writes.begin() + 24),
            AtTick(1, {{0xB7, 0x11}, {0x54, 0x3F}, {0x51, 0x3F}}));
}

// Equal steps of amplitude, each as near as the chip's 0.75 dB steps allow.
TEST(HscFade, StepsAreEqualInAmplitude) {
  int previous = 0;
  for (int step = 0; step < hsc::kFadeSteps; ++step) {
    // At a given step the amplitude is (63 - step) / 63, turned into decibels and then into level
    // steps. Step 40 leaves 23/63, which is 8.75 dB or 11.67 steps, so the level must be 12. The
    // logarithm is finite only while step is below 63.
    double exact = -20.0 * std::log10((63.0 - step) / 63.0) / 0.75;
    int level = hsc::HscFadeAttenuation(step);
    EXPECT_LE(std::abs(level - exact), 0.5) << step;
    EXPECT_GE(level, previous);
    previous = level;
  }
  // From the last step on, the attenuation stays at 63, the largest level the register holds; a
  // negative step counts as no fade.
  EXPECT_EQ(hsc::HscFadeAttenuation(hsc::kFadeSteps), 63);
  EXPECT_EQ(hsc::HscFadeAttenuation(99), 63);
  EXPECT_EQ(hsc::HscFadeAttenuation(-1), 0);
  double amplitude_at_40 = std::pow(10.0, -hsc::HscFadeAttenuation(40) * 0.75 / 20.0);
  EXPECT_NEAR(amplitude_at_40, 1.0 / 3.0, 0.05);
}

}  // namespace
