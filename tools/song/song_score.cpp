// SPDX-License-Identifier: GPL-2.0-or-later
// Parser of the song score and builder of the module bytes.
#include "song_score.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>

namespace song {
namespace {

// Register bit fields, as the chip lays them out.
constexpr uint8_t kTremoloBit = 0x80;
constexpr uint8_t kVibratoBit = 0x40;
constexpr uint8_t kHoldBit = 0x20;  // EG type: hold the sustain level while keyed
constexpr int kKslShift = 6;
constexpr int kFeedbackShift = 1;
constexpr uint8_t kAdditiveBit = 0x01;
constexpr int kMaxLevel = 63;
constexpr int kMaxNibble = 15;
constexpr int kMaxFeedback = 7;
constexpr int kMaxWaveform = 3;
constexpr int kSemitonesPerBlock = 12;
constexpr int kMaxBlock = 7;

// Record bytes: carrier first in every pair.
enum RecordByte {
  kCarrierFlags = 0,
  kModulatorFlags = 1,
  kCarrierLevel = 2,
  kModulatorLevel = 3,
  kCarrierAttackDecay = 4,
  kModulatorAttackDecay = 5,
  kCarrierSustainRelease = 6,
  kModulatorSustainRelease = 7,
  kConnection = 8,
  kCarrierWaveform = 9,
  kModulatorWaveform = 10,
};

// The player rewrites the KSL field of the levels it sends as carrier levels
// (and, in one player, of every level): stored k reaches the chip as
// (4 - k) mod 4. These are the stored codes that arrive as the named slopes.
struct KslSlope {
  std::string_view db_per_octave;
  uint8_t stored_code;
  bool same_in_every_player;  // true if an FM modulator may carry it
};
constexpr KslSlope kKslSlopes[] = {
    {"0", 0, true},
    {"1.5", 2, true},
    {"3", 3, false},
    {"6", 1, false},
};

struct Operator {
  int multiplier = 0, level = 0, attack = 0, decay = 0, sustain = 0, release = 0, waveform = 0;
  bool hold = false, vibrato = false, tremolo = false;
  const KslSlope* ksl = &kKslSlopes[0];
};

struct InstrumentDraft {
  int record = 0;
  int line = 0;
  Operator carrier, modulator;
  int feedback = 0;
  bool additive = false;
};

struct OrderEntry {
  int pattern;
  int line;
};

enum class Section { kNone, kInstrument, kPattern };

struct Parser {
  Score* score = nullptr;
  ScoreError* error = nullptr;
  int line = 0;
  Section section = Section::kNone;
  std::optional<InstrumentDraft> instrument;
  int pattern = -1;
  int last_row = -1;
  std::vector<bool> pattern_written;
  std::map<std::string, int, std::less<>> instrument_names;
  std::vector<OrderEntry> order;
  std::vector<std::array<int, kRowsPerPattern>> row_lines;  // 0: row not written

  bool Fail(std::string message) {
    error->line = line;
    error->message = std::move(message);
    return false;
  }
};

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

std::string_view Trim(std::string_view text) {
  const char* kSpace = " \t\r";
  size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  for (std::string_view part : Split(text, ' ')) {
    for (std::string_view word : Split(part, '\t')) {
      if (!Trim(word).empty()) words.push_back(Trim(word));
    }
  }
  return words;
}

std::optional<int> ParseNumber(std::string_view text, int low, int high, int base = 10) {
  int value = 0;
  auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (status != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < low || value > high) return std::nullopt;
  return value;
}

std::string Quote(std::string_view text) {
  return "'" + std::string(text) + "'";
}

// One of two words: `yes` sets *value, `no` clears it; false for any other.
bool ParseChoice(std::string_view text, std::string_view yes, std::string_view no, bool* value) {
  if (text == yes) return *value = true, true;
  if (text == no) return *value = false, true;
  return false;
}

bool ParseOperator(Parser& p, const std::vector<std::string_view>& words, Operator* op) {
  for (size_t i = 1; i < words.size(); ++i) {
    size_t equals = words[i].find('=');
    if (equals == std::string_view::npos)
      return p.Fail("expected key=value, got " + Quote(words[i]));
    std::string_view key = words[i].substr(0, equals);
    std::string_view value = words[i].substr(equals + 1);
    struct NumberKey {
      std::string_view name;
      int* field;
      int high;
    };
    const NumberKey numbers[] = {
        {"mult", &op->multiplier, kMaxNibble}, {"level", &op->level, kMaxLevel},
        {"attack", &op->attack, kMaxNibble},   {"decay", &op->decay, kMaxNibble},
        {"sustain", &op->sustain, kMaxNibble}, {"release", &op->release, kMaxNibble},
        {"wave", &op->waveform, kMaxWaveform},
    };
    auto number = std::find_if(std::begin(numbers), std::end(numbers),
                               [&](const NumberKey& k) { return k.name == key; });
    if (number != std::end(numbers)) {
      std::optional<int> parsed = ParseNumber(value, 0, number->high);
      if (!parsed) {
        return p.Fail(Quote(key) + " takes 0.." + std::to_string(number->high) + ", got " +
                      Quote(value));
      }
      *number->field = *parsed;
    } else if (key == "eg") {
      if (!ParseChoice(value, "hold", "fade", &op->hold))
        return p.Fail("'eg' takes hold or fade, got " + Quote(value));
    } else if (key == "vibrato" || key == "tremolo") {
      if (!ParseChoice(value, "on", "off", key == "vibrato" ? &op->vibrato : &op->tremolo)) {
        return p.Fail(Quote(key) + " takes on or off, got " + Quote(value));
      }
    } else if (key == "ksl") {
      auto slope = std::find_if(std::begin(kKslSlopes), std::end(kKslSlopes),
                                [&](const KslSlope& s) { return s.db_per_octave == value; });
      if (slope == std::end(kKslSlopes))
        return p.Fail("'ksl' takes 0, 1.5, 3 or 6, got " + Quote(value));
      op->ksl = slope;
    } else {
      return p.Fail("unknown operator key " + Quote(key));
    }
  }
  return true;
}

bool ParseVoice(Parser& p, const std::vector<std::string_view>& words, InstrumentDraft* draft) {
  for (std::string_view word : words) {
    size_t equals = word.find('=');
    if (equals == std::string_view::npos) return p.Fail("expected key=value, got " + Quote(word));
    std::string_view key = word.substr(0, equals);
    std::string_view value = word.substr(equals + 1);
    if (key == "feedback") {
      std::optional<int> parsed = ParseNumber(value, 0, kMaxFeedback);
      if (!parsed) return p.Fail("'feedback' takes 0..7, got " + Quote(value));
      draft->feedback = *parsed;
    } else if (key == "connection") {
      if (!ParseChoice(value, "add", "fm", &draft->additive))
        return p.Fail("'connection' takes fm or add, got " + Quote(value));
    } else {
      return p.Fail("unknown instrument key " + Quote(key));
    }
  }
  return true;
}

uint8_t FlagsByte(const Operator& op) {
  return (op.tremolo ? kTremoloBit : 0) | (op.vibrato ? kVibratoBit : 0) |
         (op.hold ? kHoldBit : 0) | op.multiplier;  // key scale rate stays off
}

// Writes the finished instrument into its record.
bool FinishInstrument(Parser& p) {
  if (!p.instrument) return true;
  const InstrumentDraft& d = *p.instrument;
  if (!d.additive && !d.modulator.ksl->same_in_every_player) {
    p.line = d.line;
    return p.Fail("an FM modulator's ksl must be 0 or 1.5: players disagree on " +
                  std::string(d.modulator.ksl->db_per_octave));
  }
  InstrumentRecord& r = p.score->instruments[d.record];
  r[kCarrierFlags] = FlagsByte(d.carrier);
  r[kModulatorFlags] = FlagsByte(d.modulator);
  r[kCarrierLevel] = (d.carrier.ksl->stored_code << kKslShift) | d.carrier.level;
  r[kModulatorLevel] = (d.modulator.ksl->stored_code << kKslShift) | d.modulator.level;
  r[kCarrierAttackDecay] = d.carrier.attack << 4 | d.carrier.decay;
  r[kModulatorAttackDecay] = d.modulator.attack << 4 | d.modulator.decay;
  r[kCarrierSustainRelease] = d.carrier.sustain << 4 | d.carrier.release;
  r[kModulatorSustainRelease] = d.modulator.sustain << 4 | d.modulator.release;
  r[kConnection] = d.feedback << kFeedbackShift | (d.additive ? kAdditiveBit : 0);
  r[kCarrierWaveform] = d.carrier.waveform;
  r[kModulatorWaveform] = d.modulator.waveform;
  p.instrument.reset();
  return true;
}

bool StartInstrument(Parser& p, const std::vector<std::string_view>& words) {
  if (words.size() != 3) return p.Fail("expected: instrument NUMBER NAME");
  std::optional<int> record = ParseNumber(words[1], 0, kInstrumentCount - 1);
  if (!record) return p.Fail("instrument number must be 0..127, got " + Quote(words[1]));
  if (ParseNumber(words[2], 0, 0xFFFF)) return p.Fail("an instrument name must not be a number");
  for (const auto& [name, number] : p.instrument_names) {
    if (number == *record)
      return p.Fail("instrument " + std::to_string(*record) + " defined twice");
  }
  if (!p.instrument_names.emplace(std::string(words[2]), *record).second) {
    return p.Fail("instrument name " + Quote(words[2]) + " used twice");
  }
  p.instrument = InstrumentDraft{};
  p.instrument->record = *record;
  p.instrument->line = p.line;
  p.section = Section::kInstrument;
  return true;
}

bool StartPattern(Parser& p, const std::vector<std::string_view>& words) {
  if (words.size() != 2) return p.Fail("expected: pattern NUMBER");
  std::optional<int> number = ParseNumber(words[1], 0, kMaxPatterns - 1);
  if (!number) return p.Fail("pattern number must be 0..49, got " + Quote(words[1]));
  if (*number >= static_cast<int>(p.pattern_written.size())) {
    p.pattern_written.resize(*number + 1, false);
    p.score->patterns.resize(*number + 1);
    p.row_lines.resize(*number + 1, {});
  }
  if (p.pattern_written[*number])
    return p.Fail("pattern " + std::to_string(*number) + " written twice");
  p.pattern_written[*number] = true;
  p.pattern = *number;
  p.last_row = -1;
  p.section = Section::kPattern;
  return true;
}

bool ParseOrder(Parser& p, const std::vector<std::string_view>& words) {
  for (size_t i = 1; i < words.size(); ++i) {
    std::optional<int> number = ParseNumber(words[i], 0, kMaxPatterns - 1);
    if (!number) return p.Fail("order entries are pattern numbers 0..49, got " + Quote(words[i]));
    p.order.push_back({*number, p.line});
  }
  if (p.order.size() > kMaxOrderEntries) return p.Fail("the order list holds at most 50 entries");
  return true;
}

// "C-4", "C#4": semitone and block; the note byte is 1 + 12 * block + semitone.
std::optional<uint8_t> ParseNoteName(std::string_view text) {
  constexpr std::string_view kLetters = "C D EF G A B";  // semitone of each natural
  if (text.size() != 3) return std::nullopt;
  size_t semitone = kLetters.find(text[0]);
  if (semitone == std::string_view::npos || text[0] == ' ') return std::nullopt;
  if (text[1] == '#') {
    if (text[0] == 'E' || text[0] == 'B') return std::nullopt;
    ++semitone;
  } else if (text[1] != '-') {
    return std::nullopt;
  }
  std::optional<int> block = ParseNumber(text.substr(2), 0, kMaxBlock);
  if (!block) return std::nullopt;
  return 1 + kSemitonesPerBlock * *block + semitone;
}

bool ParseCell(Parser& p, std::string_view text, Cell* cell) {
  std::vector<std::string_view> words = Words(text);
  if (words.empty() || words.size() > 2)
    return p.Fail("a cell is a note and an optional effect: " + Quote(text));
  std::string_view note = words[0];
  std::string_view effect = words.size() == 2 ? words[1] : "..";
  if (note == "ins") {
    if (words.size() != 2) return p.Fail("'ins' needs an instrument name or number");
    auto named = p.instrument_names.find(effect);
    std::optional<int> number = ParseNumber(effect, 0, kInstrumentCount - 1);
    if (named != p.instrument_names.end()) number = named->second;
    if (!number) return p.Fail("unknown instrument " + Quote(effect));
    *cell = {kNoteInstrumentSet, static_cast<uint8_t>(*number)};
    return true;
  }
  if (note == "---") {
    cell->note = kNoteNone;
  } else if (note == "off") {
    cell->note = kNoteKeyOff;
  } else if (std::optional<uint8_t> value = ParseNoteName(note)) {
    cell->note = *value;
  } else {
    return p.Fail("unknown note " + Quote(note) + " (write C-4, C#4, ---, off or ins)");
  }
  if (effect == "..") {
    cell->effect = kEffectNone;
  } else if (effect == "brk") {
    cell->effect = kEffectPatternBreak;
  } else if (effect.size() == 2 &&
             std::string_view("ABCF").find(effect[0]) != std::string_view::npos &&
             ParseNumber(effect.substr(1), 0, kMaxNibble, 16)) {
    // Ax/Bx/Cx: carrier/modulator/both level 4x; Fx: speed x+1 ticks a row.
    cell->effect = (*ParseNumber(effect.substr(0, 1), 0xA, 0xF, 16) << 4) |
                   *ParseNumber(effect.substr(1), 0, kMaxNibble, 16);
  } else {
    return p.Fail("unknown effect " + Quote(effect) + " (write .., brk, Ax, Bx, Cx or Fx)");
  }
  return true;
}

bool ParseRow(Parser& p, std::string_view text) {
  std::vector<std::string_view> fields = Split(text, '|');
  if (!fields.empty() && Trim(fields.back()).empty()) fields.pop_back();  // trailing bar
  std::optional<int> row = ParseNumber(Trim(fields[0]), 0, kRowsPerPattern - 1);
  if (!row) return p.Fail("row number must be 0..63, got " + Quote(Trim(fields[0])));
  if (*row <= p.last_row)
    return p.Fail("row " + std::to_string(*row) + " comes after row " + std::to_string(p.last_row));
  if (fields.size() != 1 + kChannelCount) {
    return p.Fail("row " + std::to_string(*row) + " has " + std::to_string(fields.size() - 1) +
                  " cells, expected 9");
  }
  p.last_row = *row;
  p.row_lines[p.pattern][*row] = p.line;
  Pattern& pattern = p.score->patterns[p.pattern];
  for (int channel = 0; channel < kChannelCount; ++channel) {
    if (!ParseCell(p, fields[1 + channel], &pattern[*row * kChannelCount + channel])) return false;
  }
  return true;
}

bool ParseLine(Parser& p, std::string_view text) {
  std::vector<std::string_view> words = Words(text);
  if (words.empty()) return true;
  std::string_view keyword = words[0];
  if (keyword == "instrument" || keyword == "pattern" || keyword == "order") {
    if (!FinishInstrument(p)) return false;
    p.section = Section::kNone;
    if (keyword == "instrument") return StartInstrument(p, words);
    if (keyword == "pattern") return StartPattern(p, words);
    return ParseOrder(p, words);
  }
  if (p.section == Section::kInstrument) {
    if (keyword == "carrier") return ParseOperator(p, words, &p.instrument->carrier);
    if (keyword == "modulator") return ParseOperator(p, words, &p.instrument->modulator);
    return ParseVoice(p, words, &*p.instrument);
  }
  if (p.section == Section::kPattern) return ParseRow(p, text);
  return p.Fail("expected instrument, pattern or order, got " + Quote(keyword));
}

// Follows the order list twice, as the song plays and then plays again from
// its start, so that what the channels carry round the loop is checked too.
// Refuses what players render differently: setting the instrument a channel
// already has, and level effects on an operator whose KSL field is not 0.
bool CheckPlayOrder(Parser& p) {
  std::array<int, kChannelCount> instrument;
  for (int channel = 0; channel < kChannelCount; ++channel) instrument[channel] = channel;
  for (int pass = 0; pass < 2; ++pass) {
    for (uint8_t number : p.score->order) {
      const Pattern& pattern = p.score->patterns[number];
      for (int row = 0; row < kRowsPerPattern; ++row) {
        bool pattern_break = false;
        for (int channel = 0; channel < kChannelCount; ++channel) {
          const Cell& cell = pattern[row * kChannelCount + channel];
          p.line = p.row_lines[number][row];
          const InstrumentRecord& record = p.score->instruments[instrument[channel]];
          const int kind = cell.effect >> 4;
          const bool carrier = kind == 0xA || kind == 0xC;
          const bool modulator =
              kind == 0xB || (kind == 0xC && (record[kConnection] & kAdditiveBit));
          if (cell.note == kNoteInstrumentSet) {
            if (cell.effect == instrument[channel]) {
              return p.Fail("channel " + std::to_string(channel) + " already has instrument " +
                            std::to_string(cell.effect) + " here");
            }
            instrument[channel] = cell.effect;
          } else if ((carrier && record[kCarrierLevel] >> kKslShift) ||
                     (modulator && record[kModulatorLevel] >> kKslShift)) {
            return p.Fail("level effect on channel " + std::to_string(channel) +
                          ", whose instrument has a ksl: players disagree on it");
          } else if (cell.effect == kEffectPatternBreak) {
            pattern_break = true;
          }
        }
        if (pattern_break) break;
      }
    }
  }
  return true;
}

bool FinishScore(Parser& p) {
  if (!FinishInstrument(p)) return false;
  if (p.pattern_written.empty()) return p.Fail("the score has no pattern");
  for (size_t number = 0; number < p.pattern_written.size(); ++number) {
    if (!p.pattern_written[number])
      return p.Fail("pattern " + std::to_string(number) + " is missing");
  }
  if (p.order.empty()) return p.Fail("the order list is empty");
  for (const OrderEntry& entry : p.order) {
    if (entry.pattern >= static_cast<int>(p.pattern_written.size())) {
      p.line = entry.line;
      return p.Fail("the order list names pattern " + std::to_string(entry.pattern) +
                    ", which is not written");
    }
    p.score->order.push_back(entry.pattern);
  }
  return CheckPlayOrder(p);
}

}  // namespace

bool ParseScore(std::string_view text, Score* score, ScoreError* error) {
  *score = Score{};
  Parser p;
  p.score = score;
  p.error = error;
  for (std::string_view line : Split(text, '\n')) {
    ++p.line;
    if (!ParseLine(p, Trim(line.substr(0, line.find(';'))))) return false;
  }
  return FinishScore(p);
}

std::vector<uint8_t> BuildModule(const Score& score) {
  std::vector<uint8_t> module;
  for (const InstrumentRecord& record : score.instruments) {
    module.insert(module.end(), record.begin(), record.end());
  }
  std::vector<uint8_t> order(kOrderBytes, kOrderEnd);
  std::copy(score.order.begin(), score.order.end(), order.begin());
  module.insert(module.end(), order.begin(), order.end());
  for (const Pattern& pattern : score.patterns) {
    for (const Cell& cell : pattern) {
      module.push_back(cell.note);
      module.push_back(cell.effect);
    }
  }
  return module;
}

}  // namespace song
