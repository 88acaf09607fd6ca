// SPDX-License-Identifier: GPL-2.0-or-later
// Key decoding: single bytes, and the cursor keys' escape sequences in both
// of the terminal's cursor modes (ESC [ C and ESC O C).
#include "host/hscplay/keys.h"

#include <cstring>

namespace hscplay {
namespace {

constexpr char kEsc = '\x1b';
constexpr char kCtrlC = '\x03';
constexpr char kCtrlZ = '\x1a';

// An escape sequence is complete at its final byte (40h..7Eh after the
// introducer); -1 while it may go on.
int SequenceEnd(const std::string& s) {
  if (s.size() < 2) return -1;
  if (s[1] != '[' && s[1] != 'O') return 1;  // Esc and another key
  for (size_t i = 2; i < s.size(); ++i)
    if (s[i] >= 0x40 && s[i] <= 0x7E) return static_cast<int>(i);
  return -1;
}

Key Offset(Key first, int n) {
  return static_cast<Key>(static_cast<int>(first) + n);
}

void TakeSequence(const std::string& seq, std::vector<Key>& keys) {
  if (seq.size() == 3) {
    switch (seq[2]) {
      case 'C':
        keys.push_back(Key::kNextOrder);
        break;
      case 'D':
        keys.push_back(Key::kPreviousOrder);
        break;
      case 'A':
        keys.push_back(Key::kRowUp);
        break;
      case 'B':
        keys.push_back(Key::kRowDown);
        break;
      case 'H':
        keys.push_back(Key::kHome);
        break;
      case 'F':
        keys.push_back(Key::kEnd);
        break;
      default:
        break;
    }
    return;
  }
  // ESC [ n ~: Home 1 or 7, End 4 or 8, Page Up 5, Page Down 6.
  if (seq.size() == 4 && seq[1] == '[' && seq[3] == '~') {
    switch (seq[2]) {
      case '1':
      case '7':
        keys.push_back(Key::kHome);
        break;
      case '4':
      case '8':
        keys.push_back(Key::kEnd);
        break;
      case '5':
        keys.push_back(Key::kPageUp);
        break;
      case '6':
        keys.push_back(Key::kPageDown);
        break;
      default:
        break;
    }
  }
}

// Shift with 1 to 9 on a US keyboard.
constexpr char kShiftedDigits[] = "!@#$%^&*(";

void TakeByte(char b, std::vector<Key>& keys) {
  switch (b) {
    case ' ':
      keys.push_back(Key::kPause);
      break;
    case 'n':
    case 'N':
      keys.push_back(Key::kNextFile);
      break;
    case 'p':
    case 'P':
      keys.push_back(Key::kPreviousFile);
      break;
    case 'q':
    case 'Q':
      keys.push_back(Key::kQuit);
      break;
    case kCtrlC:
      keys.push_back(Key::kInterrupt);
      break;
    case kCtrlZ:
      keys.push_back(Key::kStop);
      break;
    case '\t':
      keys.push_back(Key::kNextView);
      break;
    case 'l':
    case 'L':
      keys.push_back(Key::kToggleLoop);
      break;
    case '0':
      keys.push_back(Key::kUnmuteAll);
      break;
    case 'f':
    case 'F':
    case '\r':
      keys.push_back(Key::kFollow);
      break;
    case '[':
      keys.push_back(Key::kSeekBack);
      break;
    case ']':
      keys.push_back(Key::kSeekForward);
      break;
    case '{':
      keys.push_back(Key::kRowBack);
      break;
    case '}':
      keys.push_back(Key::kRowForward);
      break;
    case '<':
    case ',':
      keys.push_back(Key::kChannelsLeft);
      break;
    case '>':
    case '.':
      keys.push_back(Key::kChannelsRight);
      break;
    default:
      if (b >= '1' && b <= '9') keys.push_back(Offset(Key::kMute1, b - '1'));
      if (const char* at = b != '\0' ? std::strchr(kShiftedDigits, b) : nullptr)
        keys.push_back(Offset(Key::kSolo1, static_cast<int>(at - kShiftedDigits)));
      break;
  }
}

}  // namespace

void DecodeKeys(KeyDecoder& d, const char* bytes, size_t count, std::vector<Key>& keys) {
  for (size_t i = 0; i < count; ++i) {
    const char b = bytes[i];
    if (d.pending.empty()) {
      if (b == kEsc)
        d.pending.push_back(b);
      else
        TakeByte(b, keys);
      continue;
    }
    d.pending.push_back(b);
    const int end = SequenceEnd(d.pending);
    if (end < 0) continue;
    if (end == 1) {
      // Esc followed by a plain key: Esc on its own, then that key.
      keys.push_back(Key::kQuit);
      const char next = d.pending[1];
      d.pending.clear();
      if (next == kEsc)
        d.pending.push_back(next);
      else
        TakeByte(next, keys);
      continue;
    }
    TakeSequence(d.pending, keys);
    d.pending.clear();
  }
}

void FlushKeys(KeyDecoder& d, std::vector<Key>& keys) {
  if (d.pending.size() == 1) keys.push_back(Key::kQuit);
  d.pending.clear();
}

}  // namespace hscplay
