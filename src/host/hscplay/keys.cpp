// Key decoding: single bytes, and the cursor keys' escape sequences in both
// of the terminal's cursor modes (ESC [ C and ESC O C).
#include "host/hscplay/keys.h"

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

void TakeSequence(const std::string& seq, std::vector<Key>& keys) {
  if (seq.size() == 3 && seq[2] == 'C') keys.push_back(Key::kNextOrder);
  if (seq.size() == 3 && seq[2] == 'D') keys.push_back(Key::kPreviousOrder);
}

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
    default:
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
