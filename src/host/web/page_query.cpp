// SPDX-License-Identifier: GPL-2.0-or-later
// The page's query, read by one rule for the page and the program.
#include "host/web/page_query.h"

#include <algorithm>
#include <vector>

namespace host {
namespace {

constexpr size_t kLargestExactPowerOfTen = 22;  // 10^22 is the last exact double

// What only the window's program does, by the option's name.
constexpr const char* kWindowOnly[] = {"headless", "record",      "opl-log",    "vgm",  "dro",
                                       "video",    "video-scale", "video-size", "help", "version"};

struct Field {
  std::string name, value;  // decoded
  std::string raw_value;    // as written, for messages
  bool has_value = false;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-decoding, "+" as a blank; false for a "%" without two hex digits.
bool Decode(const std::string& text, std::string* out) {
  out->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      *out += ' ';
    } else if (text[i] != '%') {
      *out += text[i];
    } else {
      const int high = i + 2 < text.size() ? HexDigit(text[i + 1]) : -1;
      const int low = high >= 0 ? HexDigit(text[i + 2]) : -1;
      if (low < 0) return false;
      *out += static_cast<char>(high * 16 + low);
      i += 2;
    }
  }
  return true;
}

bool AllDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// The value of digits[0, count) as a whole number; false past 15 digits
// (every such number is exact in a double).
bool DigitsValue(const std::string& digits, size_t count, double* out) {
  if (count > 15) return false;
  double v = 0;
  for (size_t i = 0; i < count; ++i) v = v * 10 + (digits[i] - '0');
  *out = v;
  return true;
}

// "12" or "12.5", as the window takes --esc-at, to the nearest double: a
// whole number of at most 15 digits divided by an exact power of ten is
// rounded once (what strtod gives). Leading zeros and the fraction's
// trailing ones do not count.
bool ParseSeconds(const std::string& text, double* out) {
  const size_t point = text.find('.');
  const std::string whole = text.substr(0, point);
  std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
  if (!AllDigits(whole) || (point != std::string::npos && !AllDigits(fraction))) return false;
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  std::string digits = whole + fraction;
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
  double mantissa, scale = 1;
  if (fraction.size() > kLargestExactPowerOfTen || !DigitsValue(digits, digits.size(), &mantissa))
    return false;
  for (size_t i = 0; i < fraction.size(); ++i) scale *= 10;
  const double v = mantissa / scale;
  if (v > kMaxEscAtSeconds) return false;
  *out = v;
  return true;
}

bool ParseCount(const std::string& text, long* out) {
  double v;
  if (!AllDigits(text) || !DigitsValue(text, text.size(), &v)) return false;
  if (v < 1 || v > kMaxEscAfterFrames) return false;
  *out = static_cast<long>(v);
  return true;
}

std::string Quoted(const std::string& raw) {
  return "'" + raw + "'";
}

// One field into the options; false with the message.
bool Apply(const Field& f, Options* o, std::string* error) {
  if (f.name == "pace") {
    if (f.value == "machine") {
      o->pace = pc::Pace::kMachine;
    } else if (f.value == "frame") {
      o->pace = pc::Pace::kFrame;
    } else {
      *error = "pace takes machine or frame, not " + Quoted(f.raw_value);
      return false;
    }
  } else if (f.name == "mute") {
    if (f.value == "0" && f.has_value) {
      o->mute = false;
    } else if (f.value == "1" || !f.has_value) {
      o->mute = true;
    } else {
      *error = "mute takes 1 or 0, not " + Quoted(f.raw_value);
      return false;
    }
  } else if (f.name == "dac") {
    if (!ParseChipOutput(f.value, &o->chip_output)) {
      *error = "dac takes on or off, not " + Quoted(f.raw_value);
      return false;
    }
  } else if (f.name == "esc-at") {
    double seconds;
    if (!ParseSeconds(f.value, &seconds)) {
      *error = std::string("esc-at takes ") + kEscAtTakes + ", not " + Quoted(f.raw_value);
      return false;
    }
    o->esc_at_seconds = seconds;
  } else if (f.name == "esc-after-frames") {
    long frames;
    if (!ParseCount(f.value, &frames)) {
      *error = std::string("esc-after-frames takes ") + kEscAfterFramesTakes + ", not " +
               Quoted(f.raw_value);
      return false;
    }
    o->esc_after_frames = frames;
  } else {
    for (const char* name : kWindowOnly) {
      if (f.name == name) {
        *error = "--" + f.name + " is not available in the page";
        return false;
      }
    }
    *error = "unknown option " + Quoted(f.name);
    return false;
  }
  return true;
}

}  // namespace

std::optional<Options> ParsePageQuery(const std::string& query, std::string* error) {
  Options o;
  std::vector<std::string> given;  // the names seen
  size_t start = !query.empty() && query[0] == '?' ? 1 : 0;
  while (start <= query.size()) {
    size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    const std::string part = query.substr(start, end - start);
    start = end + 1;
    if (part.empty()) continue;
    Field f;
    const size_t equals = part.find('=');
    f.has_value = equals != std::string::npos;
    const std::string raw_name = part.substr(0, equals);
    f.raw_value = f.has_value ? part.substr(equals + 1) : "";
    if (!Decode(raw_name, &f.name) || !Decode(f.raw_value, &f.value)) {
      *error = "the query has a bad %-escape in " + Quoted(part);
      return std::nullopt;
    }
    if (std::find(given.begin(), given.end(), f.name) != given.end()) {
      *error = f.name + " is given twice; give it once";
      return std::nullopt;
    }
    given.push_back(f.name);
    if (!Apply(f, &o, error)) return std::nullopt;
  }
  if (o.esc_at_seconds && o.esc_after_frames) {
    *error = "esc-at and esc-after-frames exclude each other";
    return std::nullopt;
  }
  return o;
}

}  // namespace host
